// The desktop program and the online score service: the sender that takes each game kept in
// the table off to the service while the game plays, and `arcwing --submit RUN`, which sends
// a recorded run's games at once and waits for their verdicts.
#pragma once

#include <memory>

#include "arcade/command_line.h"
#include "arcade/score_outbox.h"
#include "arcade/session.h"

namespace arcwing {

// The score service this run sends to: --service, else the settings file's; empty when
// none (or, with --service, a bad address: problem says why).
std::string chosenScoreService(const CommandLine& line, const StartingSettings& start,
                               std::string& problem);

// The sender for the game, when a service is named; the session tells it of every score kept.
std::unique_ptr<ScoreSender> startScoreSender(const std::string& service, ArcadeSession& session);

// --submit: the exit status (0 when every game sent came back verified).
int submitRecordedRun(const CommandLine& line, const StartingSettings& start);

}  // namespace arcwing
