package org.quorvel.game;

/** Test probe compiled into the host's library: drawing thread only. */
final class HostProbe {
    private HostProbe() {}

    /** Sends a message through the game's bridge; keyValues holds key, value, key, value... */
    static native void sendMessage(String name, String[] keyValues);

    static native void setLives(int lives);

    /** Registers a share listener that records what it is told. */
    static native void listenForShares();

    /** What the listener heard: [{"err":..,"des":..,"onMainThread":..}]. */
    static native String sharesHeard();
}
