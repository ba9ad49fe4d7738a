#pragma once
// The replay of a device's journal in the headless game, with the values the server dealt, as
// slots-verify runs it for each job (see main.cpp for the job's and the answer's form).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/artwork.h"
#include "platform/json.h"

namespace verify {

struct Deal {
  uint64_t seq = 0;
  std::string kind, commitment;
  std::vector<std::string> values;  // whole numbers below 2^53, as the server dealt them
  double atMs = 0;                  // the server's clock when it dealt them
};

struct Job {
  double id = 0;
  std::string device;
  // What the last verified replay answered ({"store", "run", "runDeals"}), null for a new game.
  platform::Json state;
  std::string journal;
  std::vector<Deal> deals;
  double balance = 0, level = 0;
};

struct Verdict {
  bool verified = false;
  std::string reason;
  std::optional<size_t> line;  // 0-based in this job's journal
  std::string command;
  platform::Json state;  // verified: what the next job starts from
  double balance = 0, level = 0;
};

// How far the journal's virtual time between two deals may run ahead of the server's clock
// between them: what a deal's answer may take to arrive (it is journaled on arrival, and the
// device gives up waiting after 1.5 s), and some more for the clocks' steps.
constexpr double aheadAllowanceMs = 2000;
// How far the device's wall clock (which the hourly bonus reads) may be ahead of the server's when
// a deal comes: a phone's clock set a little wrong, never an hour.
constexpr double wallAheadAllowanceMs = 5 * 60 * 1000;

// Reads a job's JSON object; nullopt with `error` set when it is no job.
std::optional<Job> parseJob(const platform::Json& doc, std::string& error);
// The job as its JSON object: what parseJob reads.
platform::Json jobJson(const Job& job);
// Plays the job's journal from its state and judges it.
Verdict replay(const Job& job, const platform::ArtworkLibrary& library);
// The answer line for a verdict.
platform::Json answerJson(double jobId, const Verdict& v);

}  // namespace verify
