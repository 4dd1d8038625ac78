/*
 * Turns the ads JSON file and a string of overrides into one AdsSettings. Both sources pass
 * through AdsSettings::set as key and text, so they share the same parsing and error messages. The
 * file is applied first and the overrides second, which lets an override win, and the SDK part is
 * validated once both are in. Failures found here are thrown as AdsSettingsError with the source
 * named in front.
 */
#include "content/ads_settings.h"

#include "content/content_dir.h"
#include "content/designer_file.h"

#include <map>

#include <nlohmann/json.hpp>

namespace content {

namespace {

// Accepts exactly these four lower-case spellings; on anything else it returns false and leaves
// out untouched.
bool parseBool(const std::string& v, bool& out) {
  if (v == "true" || v == "1") out = true;
  else if (v == "false" || v == "0") out = false;
  else return false;
  return true;
}

// Takes a single digit only: "6" gives 6, while "7", "-1", "03" and an empty text are refused
// without changing out.
bool parsePosition(const std::string& v, int& out) {
  if (v.size() != 1 || v[0] < '0' || v[0] > '6') return false;
  out = v[0] - '0';
  return true;
}

}  // namespace

void AdsSettings::set(const std::string& key, const std::string& value, const std::string& where) {
  // The pointers refer to this object's own members, so the map is rebuilt on each call rather
  // than shared between instances.
  const std::map<std::string, std::string*> ids = {
      {"appId", &appId},         {"bannerId", &bannerId},           {"staticId", &staticId},
      {"interstitialId", &interstitialId}, {"rewardedId", &rewardedId}, {"nativeBannerId", &nativeBannerId},
      {"appOpenId", &appOpenId}, {"probeUrl", &probeUrl}};
  // Always throws, so the returns after its uses are reached only when the value was good.
  auto fail = [&](const std::string& what) { throw AdsSettingsError(where + ": " + key + ": " + what); };
  if (auto it = ids.find(key); it != ids.end()) {
    *it->second = value;
    return;
  }
  if (key == "testMode" || key == "removeAds") {
    if (!parseBool(value, key == "testMode" ? testMode : removeAds)) fail("expected true or false, got \"" + value + "\"");
    return;
  }
  if (key == "bannerPosition" || key == "nativeBannerPosition") {
    if (!parsePosition(value, key == "bannerPosition" ? bannerPosition : nativeBannerPosition))
      fail("expected a position code 0-6, got \"" + value + "\"");
    return;
  }
  // Keys not handled above belong to the SDK configuration, which accepts them or supplies the
  // error text. The two flags below are set only after it has accepted the value.
  std::string error;
  if (!sdk.set(key, value, error)) throw AdsSettingsError(where + ": " + error);
  if (key == "viewer") viewerSet = true;
  if (key == "clock") clockSet = true;
}

AdsSettings loadAdsSettings(const std::string& path, const std::string& overrides) {
  AdsSettings s;
  const nlohmann::json j = parseDesignerJson<AdsSettingsError>(readDesignerFile<AdsSettingsError>(path), path);
  if (!j.is_object()) throw AdsSettingsError(path + ": expected an object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    const auto& v = it.value();
    // Values are brought to the text form an override would have: true becomes "true" and 3
    // becomes "3". Integers are tested before numbers in general because is_number also holds for
    // them. Null, arrays and nested objects are refused.
    std::string text;
    if (v.is_string()) text = v.get<std::string>();
    else if (v.is_boolean()) text = v.get<bool>() ? "true" : "false";
    else if (v.is_number_integer()) text = std::to_string(v.get<long long>());
    else if (v.is_number()) text = v.dump();
    else throw AdsSettingsError(path + ": " + it.key() + ": expected a number, text or true/false");
    s.set(it.key(), text, path);
  }
  // Only the command line's choice of viewer or clock outranks the session's own.
  s.viewerSet = s.clockSet = false;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string error;
  if (!adsdk::splitOverrides(overrides, pairs, error)) throw AdsSettingsError("--ads: " + error);
  for (const auto& [key, value] : pairs) s.set(key, value, "--ads");
  // Checked last, on the merged result, because an override may still change what the file set.
  if (!s.sdk.validate(error)) throw AdsSettingsError(path + ": " + error);
  return s;
}

AdsSettings loadDefaultAdsSettings(const std::string& overrides) {
  return loadAdsSettings(builtInContentDir() + "/ads.json", overrides);
}

AdsSettings loadAdsSettings(kv::Engine& engine, const std::string& overrides) {
  return loadAdsSettings(contentDir(engine) + "/ads.json", overrides);
}

}  // namespace content
