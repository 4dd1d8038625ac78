// --verify when the game itself cannot run: still one JSON line on standard
// output, and exit status 2 (not a refusal of the file: the caller tries later).
#include <gtest/gtest.h>

#include "tests/app/korvath_run.h"

namespace app_test {
namespace {

TEST(Verify, AGameThatCannotRunSaysSoInOneLineAndExits2) {
  kv::test::TempDir dir;
  put(dir.file("attempt.kvr"), "KVRP");
  const ProgramRun r = runKorvath("--headless --verify '" + dir.file("attempt.kvr") + "' --content-dir '" +
                                  dir.file("no-content") + "'");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.out.rfind(R"({"verified":false,"reason":")", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("no-content"), std::string::npos) << r.out;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

}  // namespace
}  // namespace app_test
