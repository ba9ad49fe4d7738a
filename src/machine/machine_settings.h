#pragma once
// What the machine frame does differently on each of the twelve machines. Everything of the frame
// that is not here is the same on all of them; reel constants, the wheel stop, the cherry and the
// reel features are the machine's rules (rules/machine_rules.h).
#include "rules/machine_id.h"

namespace machine {

enum class BetMinus {
  stepsDown,  // gameOne, gameSix: the bet-minus button steps the bet down
  stepsUp,    // exactly as the bet-one button
  none,       // no action wired (gameEleven, gameTwelve)
};

enum class SymbolAnimations {
  allThree,    // a win shows all three reels' symbol animations
  cherryRule,  // with a cherry on the line, only the reels showing the cherry or 0
};

struct MachineSettings {
  rules::MachineId id;
  bool payChart;     // buttonCont.settingBtn opens the pay chart (else the settings overlay)
  bool sideButtons;  // settingBtn and lobbyBtn on the screen
  BetMinus betMinus;
  bool
      progressiveJackpot;  // the jackpot and the wheel drawn into the screen itself (the rules' jackpot)
  bool winLights;          // smallWinLight and bigWinLight present a win
  double smallLightHalfSec;  // one fade of smallWinLight
  SymbolAnimations symbolAnimations;
};

const MachineSettings& machineSettings(rules::MachineId id);

}  // namespace machine
