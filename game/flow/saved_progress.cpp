#include "flow/saved_progress.h"

#include "engine/storage/prefs.h"
#include "literals.h"

namespace game {

using engine::Prefs;
namespace lit = game::literals;

bool SavedProgress::Settle(int s, bool challengeRun) {
  Prefs::Transaction tx;
  if (tx.GetInt(lit::bestScoreKey) < s) tx.SetInt(lit::bestScoreKey, s);
  bool unlocked = false;
  if (!challengeRun) {
    int balance = tx.HasKey(lit::coinsKey) ? tx.GetInt(lit::coinsKey) : 0;
    tx.SetInt(lit::coinsKey, balance + CoinsFor(s));
    auto setIfMissing = [&tx](const char* key) {
      if (!tx.HasKey(key)) tx.SetInt(key, 1);
    };
    if (s >= 7000 && s < 14000 && !tx.HasKey(lit::themeTier1)) {
      unlocked = true;
      tx.SetInt(lit::themeTier1, 1);
    } else if (s >= 14000 && s < 21000 && !tx.HasKey(lit::themeTier2)) {
      unlocked = true;
      setIfMissing(lit::themeTier1);
      tx.SetInt(lit::themeTier2, 1);
    } else if (s >= 21000 && !tx.HasKey(lit::themeTier3)) {
      unlocked = true;
      setIfMissing(lit::themeTier1);
      setIfMissing(lit::themeTier2);
      tx.SetInt(lit::themeTier3, 1);
    }
  }
  tx.Commit();
  return unlocked;
}

}  // namespace game
