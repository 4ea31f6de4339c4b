/*
 * Applies run results and purchases to the saved entries. Each operation reads and writes through
 * one Prefs::Transaction and ends in a single Commit, so related entries change together. The
 * purchases do not test the balance themselves; the menu does that before calling.
 */
#include "flow/saved_progress.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/storage/prefs.h"
#include "literals.h"

namespace game {

using engine::Prefs;
namespace lit = game::literals;

namespace {
// Saved counts stop at the ends of their range rather than wrap: a full purse stays full.
int Saturated(int64_t v) {
  // The sums arrive in 64 bits, so they cannot overflow before the clamp: 2147483647 plus 9 coins
  // is stored as 2147483647.
  return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

bool SavedProgress::Settle(int s, bool challengeRun) {
  Prefs::Transaction tx;
  // The best score counts in a challenge run too; coins and themes do not.
  if (tx.GetInt(lit::bestScoreKey) < s) tx.SetInt(lit::bestScoreKey, s);
  bool unlocked = false;
  if (!challengeRun) {
    int balance = tx.HasKey(lit::coinsKey) ? tx.GetInt(lit::coinsKey) : 0;
    // A score of 47 earns 9 coins, as the division drops the remainder.
    tx.SetInt(lit::coinsKey, Saturated(int64_t{balance} + CoinsFor(s)));
    auto setIfMissing = [&tx](const char* key) {
      if (!tx.HasKey(key)) tx.SetInt(key, 1);
    };
    // Only the score's own band is examined. Reaching a higher band directly also fills in the
    // lower tiers, which the menu's theme row relies on.
    if (s >= lit::themeTier1Score && s < lit::themeTier2Score && !tx.HasKey(lit::themeTier1)) {
      unlocked = true;
      tx.SetInt(lit::themeTier1, 1);
    } else if (s >= lit::themeTier2Score && s < lit::themeTier3Score && !tx.HasKey(lit::themeTier2)) {
      unlocked = true;
      setIfMissing(lit::themeTier1);
      tx.SetInt(lit::themeTier2, 1);
    } else if (s >= lit::themeTier3Score && !tx.HasKey(lit::themeTier3)) {
      unlocked = true;
      setIfMissing(lit::themeTier1);
      setIfMissing(lit::themeTier2);
      tx.SetInt(lit::themeTier3, 1);
    }
  }
  tx.Commit();
  return unlocked;
}

namespace {
bool BuyFlag(const char* key, int price) {
  Prefs::Transaction tx;
  // Leaves before anything is set or committed, so an owned item costs nothing.
  if (tx.HasKey(key)) return false;
  tx.SetInt(lit::coinsKey, Saturated(int64_t{tx.GetInt(lit::coinsKey)} - price));
  tx.SetInt(key, 1);
  tx.Commit();
  return true;
}
}  // namespace

bool SavedProgress::BuySecondRunner() { return BuyFlag(lit::secondRunnerOwnedKey, lit::secondRunnerPrice); }
bool SavedProgress::BuyAbility() { return BuyFlag(lit::abilityOwnedKey, lit::abilityPrice); }

void SavedProgress::BuyUpgradeLevel() {
  Prefs::Transaction tx;
  // Read before the level is written, since it selects both the price and the next level: none
  // becomes 1, and 3 becomes 4.
  const bool bought = tx.HasKey(lit::upgradeLevelKey);
  tx.SetInt(lit::coinsKey,
            Saturated(int64_t{tx.GetInt(lit::coinsKey)} - (bought ? lit::upgradeLevelPrice : lit::firstUpgradePrice)));
  tx.SetInt(lit::upgradeLevelKey, bought ? Saturated(int64_t{tx.GetInt(lit::upgradeLevelKey)} + 1) : 1);
  tx.Commit();
}

}  // namespace game
