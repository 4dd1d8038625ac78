#pragma once
// A seeded population of installations playing as the game reports it: the
// events each sends (in the game's batch format) and, kept beside them while
// they are made, what the report must say about them.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

namespace testing_collector {

struct PlayedEvent {
  std::uint64_t seq = 0;
  double t = 0, wall = 0;
  std::string name;
  std::map<std::string, std::string> params;
};

struct Installation {
  std::string queue;
  std::vector<PlayedEvent> events;
  // The game's batches: {"queue", "events": [...]} of at most `size` events.
  std::vector<std::string> batches(std::size_t size = 50) const;
};

// What the events say, worked out as they were made.
struct Truth {
  std::map<std::string, std::uint64_t> events;  // by name
  // (mode, level) → players who started / finished / failed it
  std::map<std::pair<std::string, int>, std::tuple<std::set<std::string>, std::set<std::string>, std::set<std::string>>>
      funnel;
  std::map<std::string, std::uint64_t> attempts;  // by outcome
  std::uint64_t allAttempts = 0;
  std::map<std::string, std::uint64_t> ads;  // by format
  std::uint64_t sessions = 0;
  std::uint64_t promoClicks = 0;
  std::set<std::string> promoPlayers;
  std::uint64_t players = 0;
  std::uint64_t day1Players = 0, day1Returned = 0, day7Players = 0, day7Returned = 0;
};

struct Population {
  std::vector<Installation> installations;
  Truth truth;
  std::uint64_t eventCount() const;
};

Population makePopulation(int installations, std::uint32_t seed);

// Checks a /report.json against the truth; returns what differs ("" when all agree).
std::string compareReport(const nlohmann::json& report, const Truth& truth);

}  // namespace testing_collector
