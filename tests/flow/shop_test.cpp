/*
 * Checks where each shop item leads, what the shop displays and what a purchase does to the saved
 * entries. Prepare stores a case's entries and builds a fresh menu on them, Show puts that menu
 * straight on a screen, and Press acts on one of its buttons. The outcome is read from the saved
 * entries together with the menu's target and slide state: 1 after moving on to a further screen,
 * 3 after going back, 0 when the menu does not slide. The balance and the item have to change
 * together, which is tested by making the store refuse writes.
 */
#include "flow/menu_fixture.h"

using namespace engine;
using game::MainMenu;
namespace lit = game::literals;

namespace {
struct ShopTest : testing_support::MenuFixture {
  // The entries are written before Rebuild, so the menu starts with exactly this case's balance
  // and items. The click count outlives the menu and is cleared last.
  void Prepare(const std::vector<std::pair<const char*, int>>& entries) {
    Prefs::DeleteAll();
    for (auto& [key, value] : entries) Prefs::SetInt(key, value);
    Rebuild();
    sounds = 0;
  }
};

using Entries = std::vector<std::pair<const char*, int>>;

struct Route {
  const char* name;
  Entries saved;
  const char* item;
  const char* target;  // null: the press does nothing
};
}  // namespace

TEST_F(ShopTest, EachItemLeadsWhereTheBalanceAndWhatIsOwnedAllow) {
  // Each price is tried at one coin too few and at the exact sum: 5000 for the runner, 2000 for
  // the ability, 10000 for the first upgrade. Later levels cost 100, so 100 coins are enough at
  // level 200, while level 201 is the top. Without the second runner even 20000 coins lead to the
  // screen that asks for it.
  const Route cases[] = {
      {"runner, 4999", {{lit::coinsKey, 4999}}, lit::secondRunnerLabel, lit::notEnoughCoinsScreen},
      {"runner, 5000", {{lit::coinsKey, 5000}}, lit::secondRunnerLabel, lit::buySecondRunnerScreen},
      {"runner owned", {{lit::coinsKey, 9000}, {lit::secondRunnerOwnedKey, 1}}, lit::secondRunnerLabel, nullptr},
      {"ability, 1999", {{lit::coinsKey, 1999}}, lit::abilityLabel, lit::notEnoughCoinsScreen},
      {"ability, 2000", {{lit::coinsKey, 2000}}, lit::abilityLabel, lit::buyAbilityScreen},
      {"ability owned", {{lit::coinsKey, 9000}, {lit::abilityOwnedKey, 1}}, lit::abilityLabel, nullptr},
      {"reward", {}, lit::rewardLabel, lit::challengeInfoScreen},
      {"reward earned", {{lit::rewardUnlockedKey, 1}}, lit::rewardLabel, nullptr},
      {"upgrade without the runner", {{lit::coinsKey, 20000}}, lit::upgradeLabel, lit::needSecondRunnerScreen},
      {"upgrade, 9999", {{lit::coinsKey, 9999}, {lit::secondRunnerOwnedKey, 1}}, lit::upgradeLabel,
       lit::notEnoughCoinsScreen},
      {"upgrade, 10000", {{lit::coinsKey, 10000}, {lit::secondRunnerOwnedKey, 1}}, lit::upgradeLabel,
       lit::buyUpgradeScreen},
      {"level 200, 100", {{lit::coinsKey, 100}, {lit::secondRunnerOwnedKey, 1}, {lit::upgradeLevelKey, 200}},
       lit::upgradeLabel, lit::buyUpgradeScreen},
      {"level 201, 100", {{lit::coinsKey, 100}, {lit::secondRunnerOwnedKey, 1}, {lit::upgradeLevelKey, 201}},
       lit::upgradeLabel, lit::upgradeMaxedScreen},
      // The balance is tested before the level.
      {"level 201, 99", {{lit::coinsKey, 99}, {lit::secondRunnerOwnedKey, 1}, {lit::upgradeLevelKey, 201}},
       lit::upgradeLabel, lit::notEnoughCoinsScreen},
  };
  for (const Route& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.saved);
    Show(lit::shopScreen);
    Press(c.item);
    if (c.target) {
      EXPECT_EQ(menu->targetScreen, c.target);
      EXPECT_EQ(menu->slideState, 1);
      EXPECT_EQ(sounds, 1);
    } else {
      // Show set the target to the shop, so finding the shop here means that the press left it
      // alone.
      EXPECT_EQ(menu->targetScreen, lit::shopScreen);
      EXPECT_EQ(menu->slideState, 0);
      EXPECT_EQ(sounds, 0);
    }
  }
}

TEST_F(ShopTest, TheShopDrawsItsItemsWithTheirStatusAtBothScales) {
  for (int k : {1, 3}) {
    // The generation is set before Prepare because the menu takes its scale when it starts.
    // Prepare also destroys the previous pass's menu.
    Device::setGeneration(k == 1 ? 10 : 8);
    Prepare({});
    Show(lit::shopScreen);
    const float u = 30.0f * k;
    // Each item starts where its left neighbour ends, so a changed width moves those after it. At
    // scale 3 the back button covers 50 to 212, the runner 212 to 384, and the upgrade starts at
    // 384.
    const std::pair<std::string, Rect> expected[] = {
        {lit::backLabel, Rect(50, 10, 4.0f * k + 150, u)},
        {lit::secondRunnerLabel + std::string(lit::secondRunnerPriceText), Rect(4.0f * k + 200, 10, 4.0f * k + 160, u)},
        {lit::upgradeLabel + std::string(lit::upgradePriceText), Rect(8.0f * k + 360, 10, 4.0f * k + 260, u)},
        {lit::abilityLabel + std::string(lit::abilityPriceText), Rect(50, 110, 4.0f * k + 180, u)},
        {lit::rewardLabel + std::string(lit::rewardLockedText), Rect(4.0f * k + 230, 110, 4.0f * k + 220, u)},
    };
    // The panel comes first in shown and the five items follow, hence i + 1 below.
    ASSERT_EQ(shown.size(), 6u);
    for (size_t i = 0; i < std::size(expected); ++i) {
      EXPECT_EQ(shown[i + 1].text, expected[i].first);
      EXPECT_TRUE(shown[i + 1].rect == expected[i].second) << i << " k " << k;
    }
  }
}

struct Status {
  Entries saved;
  std::string runner, upgrade, ability, reward;
};

TEST_F(ShopTest, StatusTextsFollowTheSavedEntries) {
  // The upgrade text depends on the level alone, even while the second runner is not owned. Level
  // 200 is still shown as a number; 201 turns into the text for the maximum.
  const Status cases[] = {
      {{}, lit::secondRunnerPriceText, lit::upgradePriceText, lit::abilityPriceText, lit::rewardLockedText},
      {{{lit::secondRunnerOwnedKey, 1}, {lit::upgradeLevelKey, 1}, {lit::abilityOwnedKey, 1}, {lit::rewardUnlockedKey, 1}},
       lit::ownedText, lit::upgradeLevelPrefix + std::string("1"), lit::ownedText, lit::rewardUnlockedText},
      {{{lit::upgradeLevelKey, 200}}, lit::secondRunnerPriceText, lit::upgradeLevelPrefix + std::string("200"),
       lit::abilityPriceText, lit::rewardLockedText},
      {{{lit::upgradeLevelKey, 201}}, lit::secondRunnerPriceText, lit::upgradeMaxText, lit::abilityPriceText,
       lit::rewardLockedText},
  };
  for (const Status& c : cases) {
    Prepare(c.saved);
    // No Show is needed: the texts are already filled in while the menu stands on its main screen.
    EXPECT_EQ(menu->secondRunnerStatus, c.runner);
    EXPECT_EQ(menu->upgradeStatus, c.upgrade);
    EXPECT_EQ(menu->abilityStatus, c.ability);
    EXPECT_EQ(menu->rewardStatus, c.reward);
  }
}

TEST_F(ShopTest, MessageScreensShowTheirTextAndGoBackToTheShop) {
  const std::pair<const char*, const char*> cases[] = {
      {lit::notEnoughCoinsScreen, lit::notEnoughCoinsText},
      {lit::upgradeMaxedScreen, lit::upgradeMaxedText},
      {lit::needSecondRunnerScreen, lit::needSecondRunnerText},
  };
  for (auto [screen, text] : cases) {
    SCOPED_TRACE(screen);
    Prepare({});
    Show(screen);
    ASSERT_TRUE(Shown(text, "Box"));
    EXPECT_TRUE(Shown(text)->rect == Rect(300, 200, 200, 30));
    EXPECT_TRUE(Shown(lit::okLabel)->rect == Rect(100, 10, 100, 30));
    Press(lit::okLabel);
    EXPECT_EQ(menu->targetScreen, lit::shopScreen);
    // OK on a message counts as going back, so the slide runs in the same direction as for a back
    // button.
    EXPECT_EQ(menu->slideState, 3);
  }
}

struct Purchase {
  const char* name;
  Entries saved;
  const char* screen;
  // The balance once the purchase has gone through. In the test with refused writes that is after
  // the second press, not the first.
  int coinsAfter;
  const char* item;
};

TEST_F(ShopTest, AConfirmedPurchaseTakesThePriceStoresTheItemAndGoesBack) {
  const Purchase cases[] = {
      {"runner at exactly its price", {{lit::coinsKey, 5000}}, lit::buySecondRunnerScreen, 0, lit::secondRunnerOwnedKey},
      {"ability", {{lit::coinsKey, 2500}}, lit::buyAbilityScreen, 500, lit::abilityOwnedKey},
  };
  for (const Purchase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.saved);
    Show(c.screen);
    EXPECT_TRUE(Shown("", "Box") && shown[1].rect == Rect(10, 10, 504, 30));
    Press(lit::okLabel);
    EXPECT_EQ(Prefs::GetInt(lit::coinsKey), c.coinsAfter);
    EXPECT_TRUE(Prefs::HasKey(c.item));
    EXPECT_EQ(menu->targetScreen, lit::shopScreen);
    EXPECT_EQ(menu->slideState, 3);
    // Owned now: the same screen's OK does nothing more.
    Show(c.screen);
    sounds = 0;
    Press(lit::okLabel);
    EXPECT_EQ(Prefs::GetInt(lit::coinsKey), c.coinsAfter);
    // No click means no slide either. The 0 or 500 coins left would not pay the price again, yet
    // the menu does not move to the screen for too few coins.
    EXPECT_EQ(sounds, 0);
  }
}

TEST_F(ShopTest, TheFirstUpgradeStoresLevelOneAndTheNextPressFindsTooFewCoins) {
  Prepare({{lit::coinsKey, 10000}, {lit::secondRunnerOwnedKey, 1}});
  Show(lit::buyUpgradeScreen);
  EXPECT_EQ(shown[1].text, lit::buyUpgradeTextPrefix + std::string("0") + lit::buyUpgradeTextSuffix);
  Press(lit::okLabel);
  EXPECT_EQ(Prefs::GetInt(lit::upgradeLevelKey), 1);
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 0);
  // Unlike the runner and the ability, an upgrade keeps its screen open, so the next level can be
  // bought with another press of the same button.
  EXPECT_EQ(menu->slideState, 0);
  EXPECT_EQ(menu->currentScreen, lit::buyUpgradeScreen);
  EXPECT_EQ(sounds, 0);
  // A further frame is needed for the text to be drawn with the new level.
  Frame();
  EXPECT_EQ(shown[1].text, lit::buyUpgradeTextPrefix + std::string("1") + lit::buyUpgradeTextSuffix);
  Press(lit::okLabel);
  // The first level used up all 10000 coins, so even the 100 for the second are missing.
  EXPECT_EQ(menu->targetScreen, lit::notEnoughCoinsScreen);
  EXPECT_EQ(menu->slideState, 1);
  EXPECT_EQ(Prefs::GetInt(lit::upgradeLevelKey), 1);
}

TEST_F(ShopTest, RepeatedPressesRaiseTheLevelToTwoHundredAndOneAndNoFurther) {
  // Two levels at 100 each take 199 to 201 and 1000 coins to 800. The third press is then stopped
  // by the level and not by the balance.
  Prepare({{lit::coinsKey, 1000}, {lit::secondRunnerOwnedKey, 1}, {lit::upgradeLevelKey, 199}});
  Show(lit::buyUpgradeScreen);
  Press(lit::okLabel);
  Press(lit::okLabel);
  EXPECT_EQ(Prefs::GetInt(lit::upgradeLevelKey), 201);
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 800);
  EXPECT_EQ(menu->slideState, 0);
  Press(lit::okLabel);
  EXPECT_EQ(menu->targetScreen, lit::upgradeMaxedScreen);
  EXPECT_EQ(Prefs::GetInt(lit::upgradeLevelKey), 201);
  EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 800);
}

// The balance and the item land together or not at all.
TEST_F(ShopTest, ARefusedWriteTakesNoCoinsAndGivesNoItem) {
  const Purchase cases[] = {
      {"runner", {{lit::coinsKey, 6000}}, lit::buySecondRunnerScreen, 1000, lit::secondRunnerOwnedKey},
      {"ability", {{lit::coinsKey, 6000}}, lit::buyAbilityScreen, 4000, lit::abilityOwnedKey},
      {"first upgrade", {{lit::coinsKey, 16000}, {lit::secondRunnerOwnedKey, 1}}, lit::buyUpgradeScreen, 6000,
       lit::upgradeLevelKey},
      {"next level", {{lit::coinsKey, 6000}, {lit::secondRunnerOwnedKey, 1}, {lit::upgradeLevelKey, 7}},
       lit::buyUpgradeScreen, 5900, lit::upgradeLevelKey},
  };
  for (const Purchase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare(c.saved);
    // The next level case already has its key before the purchase, so the check compares with the
    // earlier state instead of expecting no key.
    const bool had = Prefs::HasKey(c.item);
    const int level = Prefs::GetInt(lit::upgradeLevelKey);
    Show(c.screen);
    // The hook refuses a stage by returning true. It is set after Prepare, whose own writes must
    // succeed, and removed before the results are read.
    Prefs::SetFaultHook([](std::string_view stage) { return stage == "write"; });
    Press(lit::okLabel);
    Prefs::SetFaultHook(nullptr);
    // Relies on the balance being the first saved entry of each case.
    EXPECT_EQ(Prefs::GetInt(c.saved[0].first), c.saved[0].second);
    EXPECT_EQ(Prefs::HasKey(c.item), had);
    EXPECT_EQ(Prefs::GetInt(lit::upgradeLevelKey), level);
    // A refused purchase stays on its screen without a slide, so OK can be pressed again below.
    EXPECT_EQ(menu->slideState, 0);
    EXPECT_EQ(menu->currentScreen, c.screen);
    // A store that takes one write and refuses the next still never splits a purchase.
    int writes = 0;
    // Lets the first write through and refuses those after it. If the coins and the item were
    // written one after the other, the coins would be gone and the item missing; the purchase
    // passes because both go in one write.
    Prefs::SetFaultHook([&writes](std::string_view stage) { return stage == "write" && ++writes > 1; });
    Press(lit::okLabel);
    Prefs::SetFaultHook(nullptr);
    EXPECT_EQ(Prefs::GetInt(lit::coinsKey), c.coinsAfter);
    // Made a std::string because comparing two char pointers would compare addresses instead of
    // text.
    const bool upgrade = c.item == std::string(lit::upgradeLevelKey);
    // For the next level the key exists beforehand, so its presence proves nothing and the level
    // itself must rise by one, from 7 to 8.
    EXPECT_TRUE(upgrade ? Prefs::GetInt(lit::upgradeLevelKey) == level + 1 : Prefs::HasKey(c.item));
  }
}

TEST_F(ShopTest, TheChallengeAlwaysStartsWithTheFirstRunnerAndTheAbility) {
  Prepare({{lit::secondRunnerOwnedKey, 1}});
  // The runner and the ability answer start opposite to what the challenge needs, so OK has to
  // write both.
  MainMenu::selectedRunner = lit::secondRunnerId;
  MainMenu::useAbility = false;
  Show(lit::challengeInfoScreen);
  EXPECT_TRUE(Shown(lit::challengeInfoText)->rect == Rect(10, 10, 504, 30));
  Press(lit::okLabel);
  EXPECT_EQ(MainMenu::selectedRunner, lit::firstRunnerId);
  EXPECT_TRUE(MainMenu::challengeRun);
  EXPECT_TRUE(MainMenu::useAbility);
  // The ability is granted for this run only; nothing is saved as owned.
  EXPECT_FALSE(Prefs::HasKey(lit::abilityOwnedKey));
  EXPECT_EQ(menu->currentScreen, lit::loadingScreen);
  EXPECT_EQ(sounds, 0);
  EXPECT_FALSE(eng.loadsThisFrame().empty());
}

TEST_F(ShopTest, BackFromAConfirmationOrTheChallengeReturnsToTheShop) {
  for (const char* screen : {lit::buySecondRunnerScreen, lit::buyUpgradeScreen, lit::buyAbilityScreen,
                             lit::challengeInfoScreen}) {
    SCOPED_TRACE(screen);
    // Enough coins for whatever these screens sell, so an unchanged balance shows that going back
    // buys nothing.
    Prepare({{lit::coinsKey, 50000}});
    Show(screen);
    EXPECT_TRUE(Shown(lit::backLabel)->rect == Rect(204, 110, 154, 30));
    Press(lit::backLabel);
    EXPECT_EQ(menu->targetScreen, lit::shopScreen);
    EXPECT_EQ(menu->slideState, 3);
    EXPECT_EQ(Prefs::GetInt(lit::coinsKey), 50000);
    EXPECT_FALSE(MainMenu::challengeRun);
  }
}
