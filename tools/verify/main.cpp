// slots-verify: replays devices' journals in the headless game with the values the server dealt.
// One job a line on stdin (a JSON object), one answer a line on stdout, in order:
//   {"job":7,"device":"ID","state":{...}|null,"journal":"line\nline...",
//    "deals":[{"seq":1,"kind":"spin","commitment":"machine=gameOne bet=5","values":[...],
//              "at":1767139200000}],"balance":123456,"level":7}
//   -> {"job":7,"verified":true,"state":{...},"balance":123456,"level":7}
//   or {"job":7,"verified":false,"reason":"...","line":42,"command":"tapAt 12 40"}
// A job that cannot be read is answered unverified too; the process never ends on a bad job.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "verify/replay.h"

#ifndef SLOTS_DEFAULT_ASSETS
#define SLOTS_DEFAULT_ASSETS "assets"
#endif

int main(int argc, char** argv) {
  std::string assets = SLOTS_DEFAULT_ASSETS;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) {
      assets = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: slots-verify [--assets DIR]\n"
                   "reads one job a line on stdin and answers one line on stdout\n");
      return a == "--help" || a == "-h" ? 0 : 2;
    }
  }
  platform::ArtworkLibrary library;
  try {
    std::ifstream in(assets + "/library.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    library.load(text.str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "slots-verify: the artwork does not load: %s\n", e.what());
    return 2;
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    platform::Json answer;
    double id = 0;
    try {
      std::string error;
      auto doc = platform::Json::parse(line, &error);
      if (doc && doc->isObject()) id = doc->num("job", 0);
      std::optional<verify::Job> job;
      if (doc) job = verify::parseJob(*doc, error);
      if (!job) {
        answer.set("job", id);
        answer.set("verified", false);
        answer.set("reason", "not a job: " + error);
      } else {
        answer = verify::answerJson(id, verify::replay(*job, library));
      }
    } catch (const std::exception& e) {
      answer = platform::Json();
      answer.set("job", id);
      answer.set("verified", false);
      answer.set("reason", std::string("the replay failed: ") + e.what());
    }
    std::cout << answer.dump() << '\n' << std::flush;
  }
  return 0;
}
