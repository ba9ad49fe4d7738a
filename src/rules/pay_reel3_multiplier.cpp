// Reel-3 multiplier shape: 6 multiplies only on reel 3, 0 stands in for other symbols, the cherry 3
// pays on its own and 2, 4 and 5 pay in any mix. Steps, first match decides:
//   1. three of a kind: the triple value;
//   2. two 0s: with 6 on reel 3 the flat pay, otherwise the remaining reel;
//   3a. one 0 (on reel 1 or 2) and 6 on reel 3: the other of reels 1 and 2;
//   3b. one 0: the other two reels — pairs, then groups, then one cherry among them;
//   4. 6 on reel 3 (no 0): reels 1 and 2 — pairs, then groups, then one cherry among them;
//   5. otherwise: all three from a group, then two cherries, then one cherry.
// The cherry rows look at the cherry reels alone, so they pay beside half values. The tables hold
// every multiple as tabled, the factor already applied.
#include <map>

#include "rules/pay_shapes.h"

namespace rules::shapes {

// Turns one machine's constants into an ordered list of pay steps for three reels, and holds those
// constants for four machines. In each step built here a broad pattern claims a stop, and the rows
// below it then name the exact cells and the pay. Later patterns also fit stops that earlier ones
// have claimed, so the order of the steps and of the rows within them is part of the rules. The
// builder copies multiples and big marks from the table without any arithmetic. It keeps no state
// of its own, while the tables are built once and shared by reference.
std::vector<PayStep> reel3MultiplierSteps(const Reel3Multiplier& c) {
  // These are symbol numbers, not masks: sym() turns them into cells for the patterns, while one()
  // and many() turn them into label text. Taking both from the same value keeps a step's label in
  // line with what it matches.
  const int J = c.jackpot, C = c.cherry, M = c.multiplier;
  std::vector<PayStep> steps;
  // This has to come first because later patterns overlap it. 0-0-0 also fits "two 0s and
  // anything", and in gameOne 3-3-3 pays 3 here where the two-cherry row would give 2.
  steps.push_back(allEqualStep(c.triples));

  // The third cell is open so that the step claims every stop with two 0s, even one that no row
  // prices. With 0-0-0.5 the pattern fits, but each row wants a symbol on the remaining reel.
  PayStep two{PayStep::Kind::pattern, anyOrder(sym(J), sym(J), any), "two " + many(J), {}};
  // The fixed order matters: only 0-0-6 earns the flat pay. No table lists 6 under twoZeros, so
  // 0-6-0 and 6-0-0 find no row in this step. The symbol cell comes from the multiplier, not from
  // the flat entry's own symbol.
  two.rows.push_back({inOrder(sym(J), sym(J), sym(M)), c.flat.multiple, c.flat.big});
  // The remaining reel may be any of the three, so in gameSeven 0-2-0 and 2-0-0 both pay 36.
  for (const SymbolPay& x : c.twoZeros)
    two.rows.push_back({anyOrder(sym(J), sym(J), sym(x.symbol)), x.multiple, x.big});
  // The step is finished here and not used again, so its rows are moved into the list instead of
  // copied. The other steps built in this function end the same way.
  steps.push_back(std::move(two));

  // The 6 is tied to reel 3 while the 0 may be on reel 1 or 2. 0-0-6 fits this pattern too, which
  // is why the two-0 step stands before it.
  PayStep zeroSix{PayStep::Kind::pattern,
                  reel3Fixed(sym(J), any, sym(M)),
                  "one " + one(J) + " and a " + one(M) + " on reel 3",
                  {}};
  // Each row pays for both orders of reels 1 and 2: in gameOne 0-3-6 and 3-0-6 pay 150. Were this
  // step missing, the same stops would fall to the one-0 step and pay only its cherry value, 2.
  for (const SymbolPay& x : c.zeroWithMultiplier)
    zeroSix.rows.push_back({reel3Fixed(sym(J), sym(x.symbol), sym(M)), x.multiple, x.big});
  steps.push_back(std::move(zeroSix));

  // By now a single 0 is left and reel 3 does not show a 6 beside it. A 6 on reel 1 or 2
  // multiplies nothing here: 6-3-0 in gameOne pays the cherry value 2.
  steps.push_back(oneZeroStep(c.zeroOnly, J, C));

  // The pattern says nothing about 0s; that none is present follows only from the steps before it.
  // Moved ahead of them, it would claim 0-3-6 and pay gameOne's cherry value of 100 instead of
  // 150.
  PayStep six{PayStep::Kind::pattern, inOrder(any, any, sym(M)), "a " + one(M) + " on reel 3", {}};
  // Pairs go before groups because a pair of group members fits both: 2-2-6 in gameOne pays 200 as
  // a pair, but 50 as a group.
  for (const SymbolPay& x : c.multiplierOnly.pairs)
    six.rows.push_back({inOrder(sym(x.symbol), sym(x.symbol), sym(M)), x.multiple, x.big});
  // Both reels must come from the same group, and the table's order settles overlaps. In
  // gameEleven 2-8-6 fits {2, 8} for 24 and also {2, 4, 5, 8} for 12, so the narrower group is
  // listed first.
  for (const GroupPay& g : c.multiplierOnly.groups)
    six.rows.push_back({inOrder(g.group, g.group, sym(M)), g.multiple, g.big});
  // The cherry may be on reel 1 or 2 with anything beside it, even another 6: 3-6-6 in gameOne
  // pays 100. Being that broad, the row must stay last, or 3-3-6 would pay 100 and not the pair's
  // 150.
  six.rows.push_back({reel3Fixed(sym(C), any, sym(M)), c.multiplierOnly.cherry.multiple,
                      c.multiplierOnly.cherry.big});
  steps.push_back(std::move(six));

  // The label is true only because this step is last; a 6 on reel 1 or 2 can still arrive here. In
  // gameOne 2-4-5 pays 1 from the group, 3-3-1 pays 2 and 3-1-6 never gets this far.
  steps.push_back(cherryStep("no " + one(J) + " and no " + one(M) + " on reel 3", c.plainGroups,
                             c.twoCherries, c.oneCherry, C));
  return steps;
}

// NOLINTNEXTLINE(readability-function-size): a table of rows, one per pay step, for each machine; split, it reads no better.
const Reel3Multiplier& reel3MultiplierTable(MachineId id) {
  // One mask with the bits of 2, 4 and 5, so a cell accepts any of them. Three of the tables share
  // it; gameEleven spells out its own sets because symbol 8 joins in. It must be set before the
  // static map below, whose first construction reads it.
  const CellMask bars = cellOf({2, 4, 5});
  // Built on the first call and kept until the program ends. Every multiple is final, so a changed
  // triple value does not carry over: gameSeven's 25 for symbol 1 returns as 75, 225, 250 and 750
  // in other lists, each edited by hand. PayTable stores multiples in 16 bits, which caps them at
  // 32767; the largest here is 5000. Initializers must follow the field order of Reel3Multiplier,
  // and an omitted big means false.
  static const std::map<MachineId, Reel3Multiplier> tables = {
      {MachineId::gameOne,
       {.jackpot = 0,
        .cherry = 3,
        .multiplier = 6,
        .triples = {{.symbol = 0, .multiple = 50, .big = true},
                    {.symbol = 1, .multiple = 25, .big = true},
                    {.symbol = 5, .multiple = 8},
                    {.symbol = 4, .multiple = 6},
                    {.symbol = 2, .multiple = 4},
                    {.symbol = 3, .multiple = 3}},
        .flat = {.symbol = 6, .multiple = 80, .big = true},
        .twoZeros = {{.symbol = 1, .multiple = 25, .big = true},
                     {.symbol = 2, .multiple = 4},
                     {.symbol = 4, .multiple = 6},
                     {.symbol = 5, .multiple = 8},
                     {.symbol = 3, .multiple = 3}},
        .zeroWithMultiplier = {{.symbol = 1, .multiple = 1250, .big = true},
                               {.symbol = 2, .multiple = 200},
                               {.symbol = 4, .multiple = 300},
                               {.symbol = 5, .multiple = 400},
                               {.symbol = 3, .multiple = 150}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 25, .big = true},
                               {.symbol = 2, .multiple = 4},
                               {.symbol = 4, .multiple = 6},
                               {.symbol = 5, .multiple = 8},
                               {.symbol = 3, .multiple = 3}},
                     .groups = {{.group = bars, .multiple = 1}},
                     .cherry = {.symbol = 3, .multiple = 2}},
        .multiplierOnly = {.pairs = {{.symbol = 1, .multiple = 1250, .big = true},
                                     {.symbol = 2, .multiple = 200},
                                     {.symbol = 4, .multiple = 300},
                                     {.symbol = 5, .multiple = 400},
                                     {.symbol = 3, .multiple = 150}},
                           .groups = {{.group = bars, .multiple = 50}},
                           .cherry = {.symbol = 3, .multiple = 100}},
        .plainGroups = {{.group = bars, .multiple = 1}},
        .twoCherries = 2,
        .oneCherry = 1}},
      {MachineId::gameTwo,
       {.jackpot = 0,
        .cherry = 3,
        .multiplier = 6,
        .triples = {{.symbol = 0, .multiple = 50, .big = true},
                    {.symbol = 1, .multiple = 25},
                    {.symbol = 5, .multiple = 8},
                    {.symbol = 4, .multiple = 6},
                    {.symbol = 2, .multiple = 4},
                    {.symbol = 3, .multiple = 3}},
        .flat = {.symbol = 6, .multiple = 100, .big = true},
        .twoZeros = {{.symbol = 1, .multiple = 100},
                     {.symbol = 2, .multiple = 16},
                     {.symbol = 4, .multiple = 24},
                     {.symbol = 5, .multiple = 32},
                     {.symbol = 3, .multiple = 12}},
        .zeroWithMultiplier = {{.symbol = 1, .multiple = 5000, .big = true},
                               {.symbol = 2, .multiple = 800},
                               {.symbol = 4, .multiple = 1200},
                               {.symbol = 5, .multiple = 1600},
                               {.symbol = 3, .multiple = 600}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 50, .big = true},
                               {.symbol = 2, .multiple = 8},
                               {.symbol = 4, .multiple = 12},
                               {.symbol = 5, .multiple = 16},
                               {.symbol = 3, .multiple = 6}},
                     .groups = {{.group = bars, .multiple = 2}},
                     .cherry = {.symbol = 3, .multiple = 4}},
        .multiplierOnly = {.pairs = {{.symbol = 1, .multiple = 2500, .big = true},
                                     {.symbol = 2, .multiple = 400},
                                     {.symbol = 4, .multiple = 600},
                                     {.symbol = 5, .multiple = 800},
                                     {.symbol = 3, .multiple = 300}},
                           .groups = {{.group = bars, .multiple = 100}},
                           .cherry = {.symbol = 3, .multiple = 200}},
        .plainGroups = {{.group = bars, .multiple = 1}},
        .twoCherries = 2,
        .oneCherry = 1}},
      {MachineId::gameSeven,
       {.jackpot = 0,
        .cherry = 3,
        .multiplier = 6,
        .triples = {{.symbol = 0, .multiple = 50, .big = true},
                    {.symbol = 1, .multiple = 25, .big = true},
                    {.symbol = 5, .multiple = 8},
                    {.symbol = 4, .multiple = 6},
                    {.symbol = 2, .multiple = 4},
                    {.symbol = 3, .multiple = 3}},
        .flat = {.symbol = 6, .multiple = 120, .big = true},
        .twoZeros = {{.symbol = 1, .multiple = 225, .big = true},
                     {.symbol = 2, .multiple = 36},
                     {.symbol = 4, .multiple = 54},
                     {.symbol = 5, .multiple = 72},
                     {.symbol = 3, .multiple = 27}},
        .zeroWithMultiplier = {{.symbol = 1, .multiple = 750, .big = true},
                               {.symbol = 2, .multiple = 120},
                               {.symbol = 4, .multiple = 180},
                               {.symbol = 5, .multiple = 240},
                               {.symbol = 3, .multiple = 90}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 75, .big = true},
                               {.symbol = 2, .multiple = 12},
                               {.symbol = 4, .multiple = 18},
                               {.symbol = 5, .multiple = 24},
                               {.symbol = 3, .multiple = 9}},
                     .groups = {{.group = bars, .multiple = 3}},
                     .cherry = {.symbol = 3, .multiple = 6}},
        .multiplierOnly = {.pairs = {{.symbol = 1, .multiple = 250, .big = true},
                                     {.symbol = 2, .multiple = 40},
                                     {.symbol = 4, .multiple = 60},
                                     {.symbol = 5, .multiple = 80},
                                     {.symbol = 3, .multiple = 30}},
                           .groups = {{.group = bars, .multiple = 10}},
                           .cherry = {.symbol = 3, .multiple = 20}},
        .plainGroups = {{.group = bars, .multiple = 1}},
        .twoCherries = 2,
        .oneCherry = 1}},
      // No win size: no row is marked.
      {MachineId::gameEleven,
       {.jackpot = 0,
        .cherry = 3,
        .multiplier = 6,
        .triples = {{.symbol = 0, .multiple = 50},
                    {.symbol = 1, .multiple = 25},
                    {.symbol = 8, .multiple = 15},
                    {.symbol = 5, .multiple = 6},
                    {.symbol = 4, .multiple = 4},
                    {.symbol = 2, .multiple = 2},
                    {.symbol = 3, .multiple = 2}},
        .flat = {.symbol = 6, .multiple = 120},
        .twoZeros = {{.symbol = 1, .multiple = 225},
                     {.symbol = 8, .multiple = 135},
                     {.symbol = 2, .multiple = 18},
                     {.symbol = 4, .multiple = 36},
                     {.symbol = 5, .multiple = 54},
                     {.symbol = 3, .multiple = 18}},
        .zeroWithMultiplier = {{.symbol = 1, .multiple = 900},
                               {.symbol = 8, .multiple = 540},
                               {.symbol = 2, .multiple = 72},
                               {.symbol = 4, .multiple = 144},
                               {.symbol = 5, .multiple = 216},
                               {.symbol = 3, .multiple = 72}},
        .zeroOnly = {.pairs = {{.symbol = 1, .multiple = 75},
                               {.symbol = 8, .multiple = 45},
                               {.symbol = 2, .multiple = 6},
                               {.symbol = 4, .multiple = 12},
                               {.symbol = 5, .multiple = 18},
                               {.symbol = 3, .multiple = 6}},
                     .groups = {{.group = cellOf({1, 8}), .multiple = 30},
                                {.group = cellOf({2, 8}), .multiple = 3},
                                {.group = cellOf({2, 4, 5, 8}), .multiple = 3}},
                     .cherry = {.symbol = 3, .multiple = 6}},
        .multiplierOnly = {.pairs = {{.symbol = 1, .multiple = 300},
                                     {.symbol = 8, .multiple = 180},
                                     {.symbol = 2, .multiple = 24},
                                     {.symbol = 4, .multiple = 48},
                                     {.symbol = 5, .multiple = 72},
                                     {.symbol = 3, .multiple = 36}},
                           .groups = {{.group = cellOf({1, 8}), .multiple = 120},
                                      {.group = cellOf({2, 8}), .multiple = 24},
                                      {.group = cellOf({2, 4, 5, 8}), .multiple = 12}},
                           .cherry = {.symbol = 3, .multiple = 24}},
        .plainGroups = {{.group = cellOf({1, 8}), .multiple = 10},
                        {.group = cellOf({2, 8}), .multiple = 2},
                        {.group = cellOf({2, 4, 5, 8}), .multiple = 1}},
        .twoCherries = 2,
        .oneCherry = 1}},
  };
  // An id without a table here, such as gameThree, makes at() throw std::out_of_range. The
  // reference points into the static map, so callers may keep it.
  return tables.at(id);
}

}  // namespace rules::shapes
