#pragma once
// The game's only way to the host app: each operation calls one static method of the host's
// activity class (AppActivityClassName) by name and signature and returns at once. A host method
// that is missing is skipped; the game carries on.

class AdmobHelper {
public:
    // Whether the host was last told to show (true) or hide (false) its banner.
    static bool isAdShowing;

    // Asks the host how much of the screen height the game may use; stores it in scale_view.
    static void getScale_View();
    static void exitDialog();
    static void showVideo();
    static void AppLovin_FullAd();
    static void SHOW_CHARTBOOST_FULLSCREEN();
    static void shareApp();
    static void rateUs();
    static void moreGames();
    static void ShareFb();
    static void shareTwitter();

    static void showAd();
    static void hideAd();
    static void showAdFullScreen();
    static void Prealod_fullad();
    static void game1_link();
    static void game2_link();
    static void game3_link();
    static void game4_link();
    static void game_desc();
    static void SHOW_SHARTBOOST_MOREAPP();
    static void SHOW_SHARTBOOST_VIDEO_ADD();
    static void SHOW_SHARTBOOST_REWARDED_VIDEO();
    static void SHOW_ADCOLONY_REWARDED_VIDEO();
    static void APPNEXT_VIDEO_AD();

    static void LeaderBoard();
    static void viewBoard();
    static void playphone_showLederBoard();
    static void playphone_submitscore();
    // Always false: the host's answer is not asked for.
    static bool isSignedIn();
    static void signIn();
    static void signOut();
    static void submitScore(long score);
    static void unlockAchievement(const char* id);
    static void incrementAchievement(const char* id, int steps);
    static void showAchievements();
    static void showLeaderboards();
    static void showLeaderboard(const char* id);
};
