package org.quorvel.game;

/** The renderer's calls into the game library; all of them on the drawing thread. */
public final class GameRenderer {
    private GameRenderer() {}

    /** Asset tree, player data folder and device language, before the first nativeInit. */
    public static native void nativeSetPaths(String assetRoot, String dataDir, String language);

    /** The surface was made: the first call starts the game, later ones restore its graphics. */
    public static native void nativeInit(int width, int height);

    /** One frame of {@code dt} seconds. */
    public static native void nativeRender(float dt);

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    /** The running screen, coins, lives and frame state as JSON text. */
    public static native String nativeState();
}
