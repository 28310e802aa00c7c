package org.quorvel.game;

import java.util.ArrayList;
import java.util.List;

/** Receives the game's messages, one JSON text each. A phone host dispatches them to ads, shares,
 *  reminders; this host keeps them for the checks. */
public final class HostBridge {
    private static final List<String> received = new ArrayList<>();

    private HostBridge() {}

    /** Called by the game library on its drawing thread. */
    public static void onMessage(String json) {
        synchronized (received) {
            received.add(json);
        }
    }

    /** The messages received so far, and forgets them. */
    public static List<String> take() {
        synchronized (received) {
            List<String> out = new ArrayList<>(received);
            received.clear();
            return out;
        }
    }
}
