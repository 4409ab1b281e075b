package org.glowup.app;

import java.util.ArrayList;
import java.util.List;

/**
 * The desktop stand-in for the phone app's activity: the static methods the game's bridge calls,
 * by the names and signatures the game uses. The services behind them (ads, sharing, rating, more
 * games, leaderboards) live only on the phone; here every call is written to standard output and
 * kept in a list that can be taken back with takeCalls().
 */
public final class AppActivity {
    private static final List<String> calls = new ArrayList<>();

    private AppActivity() {}

    private static synchronized void record(String call) {
        calls.add(call);
        System.out.println("AppActivity: " + call);
    }

    /** Every call since the last takeCalls(), one "NAME SIGNATURE" per line, oldest first. */
    public static synchronized String takeCalls() {
        String all = String.join("\n", calls);
        calls.clear();
        return all;
    }

    /** The vertical scale the game may use: the system property glowup.host.scale, default 1.0. */
    public static float getScaleLevel() {
        record("getScaleLevel ()F");
        try {
            return Float.parseFloat(System.getProperty("glowup.host.scale", "1.0"));
        } catch (NumberFormatException e) {
            return 1.0f;
        }
    }

    public static void extiDialog() { record("extiDialog ()V"); }
    public static void displayVideoAds() { record("displayVideoAds ()V"); }
    public static void AppLovin_FullAd() { record("AppLovin_FullAd ()V"); }
    public static void showChartboost_FULLAD() { record("showChartboost_FULLAD ()V"); }
    public static void shareApp() { record("shareApp ()V"); }
    public static void rateUs() { record("rateUs ()V"); }
    public static void MORE_GAME_BUTTON() { record("MORE_GAME_BUTTON ()V"); }
    public static void shareFb() { record("shareFb ()V"); }
    public static void shareTwitter() { record("shareTwitter ()V"); }

    public static void showAd() { record("showAd ()V"); }
    public static void hideAd() { record("hideAd ()V"); }
    public static void showFullAd() { record("showFullAd ()V"); }
    public static void Prealod_fullad() { record("Prealod_fullad ()V"); }
    public static void game1_link() { record("game1_link ()V"); }
    public static void game2_link() { record("game2_link ()V"); }
    public static void game3_link() { record("game3_link ()V"); }
    public static void game4_link() { record("game4_link ()V"); }
    public static void game_desc() { record("game_desc ()V"); }
    public static void showChartboost_MOREAPP() { record("showChartboost_MOREAPP ()V"); }
    public static void showChartboost_VIDEOADD() { record("showChartboost_VIDEOADD ()V"); }
    public static void Adcolony_V4V_Video() { record("Adcolony_V4V_Video ()V"); }
    public static void APPNEXT_VIDEO_AD() { record("APPNEXT_VIDEO_AD ()V"); }

    public static void viewBoard() { record("viewBoard ()V"); }
    public static void showLeaderBoard() { record("showLeaderBoard ()V"); }
    public static void showLeaderboard() { record("showLeaderboard ()V"); }
    public static void playphone_showLederBoard() { record("playphone_showLederBoard ()V"); }
    public static void playphone_submitscore() { record("playphone_submitscore ()V"); }
    public static void isSignedIn() { record("isSignedIn ()V"); }
    public static void gameServicesSignIn() { record("gameServicesSignIn ()V"); }
    public static void gameServicesSignOut() { record("gameServicesSignOut ()V"); }
    public static void Submit_Score(long score) { record("Submit_Score (J)V " + score); }
    public static void unlockAchievement() { record("unlockAchievement ()V"); }
    public static void incrementAchievement() { record("incrementAchievement ()V"); }
    public static void showAchievements() { record("showAchievements ()V"); }
}
