package org.quorvel.game;

/** The host's activity as the game library sees it: the native calls it makes into the game. */
public final class MainActivity {
    private MainActivity() {}

    /** Coins the host granted (offer wall). */
    public static native void addCoins(int coins);

    /** Coins for installing the recommended app under {@code key}; paid once per key. */
    public static native void awardApkCoins(String key, int coins);

    public static native void onShareStart();

    /** The result of a share; {@code err} 200 is a completed share. */
    public static native void onShareComplete(int platform, int err, String des);

    public static native void onActCreate();

    /** The screen's safe-area insets (status bar or notch above, gesture bar below), in pixels. */
    public static native void setSafeInsets(int top, int bottom);
}
