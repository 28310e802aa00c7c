package org.quorvel.game;

import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.concurrent.Callable;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.stream.Stream;

/**
 * Drives the game library like a phone host: a drawing thread that starts the renderer and runs
 * frames, and the host's own thread that calls the activity's entry points. Checks the messages
 * the game sends and what the entry points do. Arguments: the library, the asset tree.
 */
public final class HostTest {
    private static final float FRAME = 1f / 60f;
    private static final ExecutorService drawing = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "drawing");
        t.setDaemon(true);
        return t;
    });
    private static final List<String> failures = new ArrayList<>();

    private HostTest() {}

    private static <T> T onDrawing(Callable<T> task) throws Exception {
        return drawing.submit(task).get();
    }

    private static void onDrawing(Runnable task) throws Exception {
        drawing.submit(task).get();
    }

    private static void frames(int n) throws Exception {
        onDrawing(() -> {
            for (int i = 0; i < n; i++) GameRenderer.nativeRender(FRAME);
        });
    }

    private static Map<String, Object> state() throws Exception {
        return Json.object(onDrawing(GameRenderer::nativeState));
    }

    private static int number(Map<String, Object> m, String key) {
        Object v = m.get(key);
        return v instanceof Double ? ((Double) v).intValue() : Integer.MIN_VALUE;
    }

    private static void check(boolean ok, String what) {
        if (!ok) {
            failures.add(what);
            System.err.println("FAILED: " + what);
        }
    }

    private static void checkEquals(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    @SuppressWarnings("unchecked")
    private static Map<String, Object> params(Map<String, Object> message) {
        return (Map<String, Object>) message.get("calling_method_params");
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.err.println("usage: HostTest LIBRARY ASSETS");
            System.exit(2);
        }
        System.load(Path.of(args[0]).toAbsolutePath().toString());
        Path data = Files.createTempDirectory("brisk-jvm-host");
        try {
            run(args[1], data);
        } finally {
            try (Stream<Path> files = Files.walk(data)) {
                files.sorted(Comparator.reverseOrder()).forEach(p -> p.toFile().delete());
            }
        }
        if (!failures.isEmpty()) {
            System.err.println(failures.size() + " check(s) failed");
            System.exit(1);
        }
        System.out.println("jvm host: all checks passed");
        System.exit(0);
    }

    @SuppressWarnings("unchecked")
    private static void run(String assets, Path data) throws Exception {
        onDrawing(() -> GameRenderer.nativeSetPaths(assets, data.toString(), "en"));
        onDrawing(() -> GameRenderer.nativeInit(640, 1136));
        frames(3);
        Map<String, Object> s = state();
        checkEquals("MainScene", s.get("screen"), "the first screen");
        checkEquals(50, number(s, "coins"), "coins of a new profile");
        checkEquals(Boolean.TRUE, s.get("onMainThread"), "the drawing thread is the game's main thread");
        checkEquals(List.of(), HostBridge.take(), "messages while the title screen opens");

        // Entry points from the host's thread: their effects wait for the drawing thread.
        MainActivity.onActCreate();
        MainActivity.onShareStart();
        MainActivity.addCoins(7);
        s = state();
        checkEquals(50, number(s, "coins"), "coins before the drawing thread ran the award");
        check(number(s, "pendingTasks") >= 1, "the award waits in the main-thread queue");
        frames(1);
        checkEquals(57, number(state(), "coins"), "coins after addCoins(7)");

        MainActivity.awardApkCoins("org.example.recommended", 20);
        MainActivity.awardApkCoins("org.example.recommended", 20);
        MainActivity.awardApkCoins("org.example.another", 5);
        frames(1);
        checkEquals(82, number(state(), "coins"), "each recommended app pays once");

        // The phone's insets in pixels become points (a 640-pixel frame: 2 pixels a point); a
        // nonsensical one is kept within bounds.
        MainActivity.setSafeInsets(88, 68);
        frames(1);
        checkEquals(44, number(state(), "safeAreaTop"), "top inset in points");
        checkEquals(34, number(state(), "safeAreaBottom"), "bottom inset in points");
        MainActivity.setSafeInsets(-10, 100000);
        frames(1);
        checkEquals(0, number(state(), "safeAreaTop"), "a negative inset");
        checkEquals(80, number(state(), "safeAreaBottom"), "an inset taller than a bar");
        MainActivity.setSafeInsets(0, 0);
        frames(1);

        // Host calls racing the frames lose and double nothing.
        Thread host = new Thread(() -> {
            for (int i = 0; i < 200; i++) MainActivity.addCoins(1);
        }, "host");
        host.start();
        while (host.isAlive()) frames(1);
        host.join();
        frames(1);
        checkEquals(282, number(state(), "coins"), "200 single coins added while frames ran");

        // A share result reaches the listeners on the main thread, its text intact.
        onDrawing(HostProbe::listenForShares);
        String des = "分享 \"成功\" \\ done 😀";
        MainActivity.onShareComplete(1, 200, des);
        frames(1);
        List<Object> heard = (List<Object>) Json.parse(onDrawing(HostProbe::sharesHeard));
        checkEquals(1, heard.size(), "share results heard");
        if (heard.size() == 1) {
            @SuppressWarnings("unchecked")
            Map<String, Object> r = (Map<String, Object>) heard.get(0);
            checkEquals(200, ((Double) r.get("err")).intValue(), "share result code");
            checkEquals(des, r.get("des"), "share result text");
            checkEquals(Boolean.TRUE, r.get("onMainThread"), "share listener ran on the main thread");
        }

        // A message's text arrives as it was sent.
        String content = "He said \"hi\" \\ C:\\games\\brisk 中文文本 😀\nsecond line";
        onDrawing(() -> HostProbe.sendMessage("startShare",
                new String[] {"to_be_called", "onShared", "content", content, "imagePath", ""}));
        List<String> messages = HostBridge.take();
        checkEquals(1, messages.size(), "messages after one send");
        if (messages.size() == 1) {
            Map<String, Object> m = Json.object(messages.get(0));
            checkEquals("startShare", m.get("calling_method_name"), "message name");
            checkEquals(content, params(m).get("content"), "message content");
            checkEquals("onShared", params(m).get("to_be_called"), "message to_be_called");
            checkEquals("", params(m).get("imagePath"), "message imagePath");
        }

        // Background with full lives: no reminder.
        onDrawing(GameRenderer::nativeOnPause);
        checkEquals(List.of(), HostBridge.take(), "messages on pause with 5 lives");
        onDrawing(GameRenderer::nativeOnResume);

        // Background with 3 lives: a reminder for when they are full; no frames run meanwhile.
        onDrawing(() -> HostProbe.setLives(3));
        onDrawing(GameRenderer::nativeOnPause);
        messages = HostBridge.take();
        checkEquals(1, messages.size(), "messages on pause with 3 lives");
        if (messages.size() == 1) {
            Map<String, Object> m = Json.object(messages.get(0));
            checkEquals("startAlarm", m.get("calling_method_name"), "reminder message");
            checkEquals("3000", params(m).get("delaySeconds"), "reminder delay");
        }
        checkEquals(Boolean.FALSE, state().get("animating"), "frames stopped in the background");
        MainActivity.addCoins(1);
        frames(2);
        checkEquals(282, number(state(), "coins"), "host calls wait while the game is in the background");
        onDrawing(GameRenderer::nativeOnResume);
        frames(1);
        checkEquals(283, number(state(), "coins"), "the waiting call ran after the foreground");

        // The surface is made again: the game goes on where it was.
        onDrawing(() -> GameRenderer.nativeInit(640, 1136));
        frames(2);
        s = state();
        checkEquals("MainScene", s.get("screen"), "screen after the surface was made again");
        checkEquals(283, number(s, "coins"), "coins after the surface was made again");
        checkEquals(3, number(s, "lives"), "lives after the surface was made again");
        checkEquals(List.of(), HostBridge.take(), "messages after the surface was made again");
    }
}
