#pragma once
// Where the files named by textures and clips are: an absolute path as it
// stands, a relative one under the first asset directory that has it, then
// relative to the working directory.
#include <string>
#include <vector>

namespace frontend {

// The file's path, or empty when it is nowhere.
std::string findAsset(const std::string& path, const std::vector<std::string>& dirs);

}  // namespace frontend
