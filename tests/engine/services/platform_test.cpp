/*
 * Covers what the game asks of the system around it: opening links, sharing text, quitting and
 * recording Java calls. Headless tests read back what Platform recorded. The others install a
 * small shell script as the opener and wait for the file it writes, because the script runs as a
 * process of its own.
 */
#include "engine/services/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/services/analytics_service.h"
#include "engine/services/data_dir.h"
#include "engine/services/files.h"
#include "engine/services/services.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

TEST(Platform, OnlyWebAndMailLinksAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  // The scheme is matched without regard to case, but a scheme with nothing after it is refused,
  // as are spaces and line breaks. "--help" has no scheme, and an opener could take it for an
  // option.
  const Case cases[] = {
      {"https://play.example.com/store/apps/details?id=com.pandrel.korvath", true},
      {"HTTP://example.com", true},
      {"mailto:support@example.com", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"https://", false},
      {"https://example.com/a b", false},
      {"https://example.com/\nforged log line", false},
      {"", false},
  };
  test::QuietLog q;
  Platform p(q.log, /*headless=*/true);
  // Links are expected back exactly as given and in order, so "HTTP" keeps its capitals.
  std::vector<std::string> expected;
  for (const auto& c : cases) {
    EXPECT_EQ(p.openURL(c.url), c.opened) << c.url;
    if (c.opened) expected.push_back(c.url);
  }
  EXPECT_EQ(p.openedLinks(), expected);
  // Three of the ten rows open, so seven refusals are logged, the empty link included.
  EXPECT_EQ(q.lines.count("Link refused"), 7u);
  EXPECT_TRUE(q.lines.contains("https://example.com/\\x0aforged log line"));
}

// On the desktop the opener gets the link as one argument, untouched by any shell.
TEST(Platform, DesktopOpenerReceivesTheLinkAsOneArgument) {
  test::ScratchDir dir;
  const std::string out = dir.file("args.txt");
  const std::string opener = dir.file("fake-opener");
  {
    // The inner block closes the script before it is started; Linux refuses to execute a file that
    // is still open for writing.
    std::ofstream script(opener);
    // Writes the argument count and the first argument to a side file and renames it at the end,
    // so out is complete as soon as it exists.
    script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << ".part' && mv '" << out << ".part' '" << out
           << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  test::QuietLog q;
  Platform p(q.log, /*headless=*/false);
  p.setOpener(opener);
  // A shell would act on the $( ), the &, the backquotes and the semicolon, which would change the
  // count or the text read back.
  const std::string link = "https://example.com/?q=$(touch%20pwned)&x=`id`;echo";
  ASSERT_TRUE(p.openURL(link));
  // The script may still be running when openURL returns, so poll 400 times at 5 ms, about two
  // seconds, before giving up.
  for (int i = 0; i < 400 && !fileExists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string args;
  ASSERT_TRUE(readWholeFile(out, args));
  EXPECT_EQ(args, "1\n" + link + "\n");

  p.setOpener(dir.file("no-such-program"));
  // A program that cannot be started has to be reported by openURL's own result, not just in the
  // log.
  EXPECT_FALSE(p.openURL("https://example.com"));
  EXPECT_TRUE(q.lines.contains("Cannot start"));
}

TEST(Platform, QuitShareAndBridgeRecords) {
  test::QuietLog q;
  Platform p(q.log, true);
  EXPECT_FALSE(p.quitRequested());
  p.quit();
  EXPECT_TRUE(p.quitRequested());

  std::string clipboard;
  // With no hook set the text is still recorded, which is why two shares are counted below.
  p.share("Subject", "no hook yet");
  p.clipboardHook = [&](const std::string& text) { clipboard = text; };
  p.share("Pandrel Games Studio", "Free Download Korvath from Google Play.https://x");
  ASSERT_EQ(p.shares().size(), 2u);
  EXPECT_EQ(p.shares()[1].subject, "Pandrel Games Studio");
  EXPECT_EQ(clipboard, "Free Download Korvath from Google Play.https://x");

  p.recordJavaCall("android.content.Intent", "<init>", {});
  p.recordJavaCall("android.content.Intent", "setAction", {"android.intent.action.SEND"});
  ASSERT_EQ(p.javaCalls().size(), 2u);
  EXPECT_EQ(p.javaCalls()[1].method, "setAction");
  EXPECT_EQ(p.javaCalls()[1].args, std::vector<std::string>{"android.intent.action.SEND"});

  EXPECT_TRUE(p.installedPackages().empty());
  p.setInstalledPackages({"com.example.one"});
  EXPECT_EQ(p.installedPackages(), std::vector<std::string>{"com.example.one"});
}

}  // namespace
}  // namespace kv

namespace kv {
namespace {

// The opener started for a link sees none of the game's descriptors: not the
// log, the data directory's lock, the analytics journal or anything else.
TEST(Platform, AStartedOpenerInheritsNoDescriptorOfOurs) {
  test::ScratchDir scratch;
  const std::string out = scratch.file("fds.txt");
  const std::string opener = scratch.file("fake-opener");
  {
    std::ofstream script(opener);
    // $$ is the script's own process id, so ls lists the script's descriptors rather than its own.
    // The semicolon lets the rename happen even if ls fails, and 2>&1 puts its error into the
    // listing.
    script << "#!/bin/sh\nls -l /proc/$$/fd > '" << out << ".part' 2>&1; mv '" << out << ".part' '" << out << "'\n";
  }
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  // Declared before services and so destroyed after them, since the config carries just a pointer
  // to it.
  Log log;
  log.setStderr(false);
  ServicesConfig config;
  config.dataDir = scratch.file("data");
  config.headless = false;
  config.log = &log;
  auto services = makeServices(config);
  // The log goes inside the data directory, so an inherited descriptor would show that path in the
  // listing.
  ASSERT_TRUE(log.openFile(services->dataDirectory->file("korvath.log")));
  services->analytics->customEvent("Opened");
  services->platform->setOpener(opener);
  ASSERT_TRUE(services->platform->openURL("https://example.com/"));
  for (int i = 0; i < 400 && !fileExists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string listing;
  ASSERT_TRUE(readWholeFile(out, listing));
  EXPECT_NE(listing.find(" 0 -> "), std::string::npos) << listing;  // the listing is of the opener's own table
  EXPECT_EQ(listing.find(config.dataDir), std::string::npos) << listing;
  log.closeFile();
}

}  // namespace
}  // namespace kv
