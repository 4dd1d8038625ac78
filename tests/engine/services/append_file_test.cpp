// The files the game appends to: never waited on when something else is in
// their place, and rotated as they grow.
#include "engine/services/append_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/services/analytics_service.h"
#include "tests/engine/services/service_test_support.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs body in a child process; false when it has not ended in `seconds`
// (it is killed then) or did not end well.
bool endsInTime(const std::function<void()>& body, double seconds) {
  const pid_t child = ::fork();
  if (child == 0) {
    body();
    ::_exit(0);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A pipe, a link (here to a pipe elsewhere) or a directory named like the log
// or the analytics events: the game sets it aside and writes a new file.
TEST(AppendFile, WhatIsNotARegularFileIsSetAsideNeverWaitedOn) {
  struct Writer {
    const char* name;
    std::function<void(const std::string& dir)> write;
  };
  const Writer writers[] = {
      {"korvath.log",
       [](const std::string& dir) {
         Log log;
         log.setStderr(false);
         if (!log.openFile(dir + "/korvath.log")) ::_exit(3);
         log.info("a line");
       }},
      {AnalyticsService::kFileName,
       [](const std::string& dir) {
         test::QuietLog q;
         AnalyticsService analytics(q.log, dir);
         analytics.customEvent("MainMenuPlay");
       }},
  };
  enum Kind { Pipe, LinkToPipe, Directory };
  for (const Writer& w : writers) {
    for (Kind kind : {Pipe, LinkToPipe, Directory}) {
      SCOPED_TRACE(std::string(w.name) + " kind " + std::to_string(kind));
      test::ScratchDir dir;
      const std::string path = dir.file(w.name);
      const std::string elsewhere = dir.file("elsewhere.fifo");
      if (kind == Pipe) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      }
      if (kind == LinkToPipe) {
        ASSERT_EQ(::mkfifo(elsewhere.c_str(), 0600), 0);
        fs::create_symlink(elsewhere, path);
      }
      if (kind == Directory) fs::create_directory(path);
      ASSERT_TRUE(endsInTime([&] { w.write(dir.path()); }, 10)) << "waited on what is in the file's place";
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
      EXPECT_FALSE(contents(path).empty());
      int setAside = 0;
      for (const auto& f : fs::directory_iterator(dir.path()))
        setAside += f.path().filename().string().rfind(std::string(w.name) + ".unreadable-", 0) == 0;
      EXPECT_EQ(setAside, 1);
      if (kind == LinkToPipe) {
        EXPECT_TRUE(fs::is_fifo(elsewhere)) << "the link's target is left alone";
      }
    }
  }
}

TEST(AppendFile, RotatesPastItsSizeKeepingAFew) {
  test::ScratchDir dir;
  const std::string path = dir.file("events.jsonl");
  auto line = [](int i) {
    std::string s = "line " + std::to_string(i) + " ";
    s.resize(99, '.');
    return s + "\n";
  };
  {
    AppendFile file(path, 1000, 2);
    std::string setAside;
    ASSERT_TRUE(file.open(setAside));
    for (int i = 1; i <= 45; ++i) ASSERT_TRUE(file.append(line(i)));
  }
  EXPECT_FALSE(fs::exists(path + ".3"));
  std::string expected;
  for (int i = 21; i <= 45; ++i) expected += line(i);
  EXPECT_EQ(contents(path + ".2") + contents(path + ".1") + contents(path), expected);
  EXPECT_EQ(fs::file_size(path + ".1"), 1000u);

  // A file already past its size at the start is rotated at its first line.
  AppendFile again(path, 400, 2);
  std::string setAside;
  ASSERT_TRUE(again.open(setAside));
  ASSERT_TRUE(again.append(line(46)));
  EXPECT_EQ(contents(path), line(46));
  EXPECT_EQ(contents(path + ".1"), line(41) + line(42) + line(43) + line(44) + line(45));
}

TEST(AppendFile, TheLogRotates) {
  test::ScratchDir dir;
  Log log;
  log.setStderr(false);
  ASSERT_TRUE(log.openFile(dir.file("korvath.log"), 500, 1));
  for (int i = 0; i < 40; ++i) log.info("line " + std::to_string(i));
  log.closeFile();
  EXPECT_LE(fs::file_size(dir.file("korvath.log")), 500u);
  EXPECT_TRUE(fs::exists(dir.file("korvath.log.1")));
  EXPECT_FALSE(fs::exists(dir.file("korvath.log.2")));
  EXPECT_NE(contents(dir.file("korvath.log")).find("[info] line 39\n"), std::string::npos);
}

}  // namespace
}  // namespace kv
