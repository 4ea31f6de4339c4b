#pragma once
// The game's writes to the saved progress. Each lands in one store transaction, in the order the
// game has always written its entries, so a refused write leaves everything as it was and the
// same call can simply be made again.
namespace game {

class SavedProgress {
 public:
  // Coins earned by a final score.
  static int CoinsFor(int finalScore) { return finalScore / 5; }

  // The end-of-run settlement for a final score: the best score, then (outside a challenge run)
  // the coins and the theme unlocks of its band. Returns whether a theme was unlocked. Throws
  // engine::PrefsError, with nothing stored, when the store refuses the write.
  static bool Settle(int finalScore, bool challengeRun);

  // Purchases: the price comes off the balance and the item is stored, both or neither. The
  // caller has checked the balance. The runner and the ability return false, buying nothing,
  // when already owned.
  static bool BuySecondRunner();
  static bool BuyAbility();
  // The first purchase costs 10000 and stores level 1; each further level costs 100.
  static void BuyUpgradeLevel();
};

}  // namespace game
