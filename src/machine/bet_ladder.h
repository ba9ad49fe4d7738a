#pragma once
// The bet ladder, the same on every machine, and the moves on it.
#include <array>

namespace machine {

inline constexpr std::array<double, 10> betLadder = {3,   10,   50,    100,   250,
                                                     500, 1000, 10000, 25000, 50000};

// Bet-one: the next rung, or back to the first after the last or when the next is not affordable.
// A bet equal to the balance is reachable.
int stepBetUp(int betId, double balance);

// Bet-minus on the machines that step down: the rung below; from the first rung, the highest rung
// strictly below the balance (the first when none is).
int stepBetDown(int betId, double balance);

// Max bet: the largest rung strictly below the balance, or `current` when no rung is.
double maxBetBelow(double current, double balance);

// The bet a spin is played at: the bet itself when the balance pays it, else the highest rung not
// above the balance (the first rung when the balance is below even that).
double settledBet(double bet, double balance);

}  // namespace machine
