package org.glowup.probe;

import java.util.Arrays;

/**
 * What SDL's Android activity does with the game's library, on a desktop VM: the activity loads the
 * library from a class of the app's class loader on its own thread (the VM runs the library's
 * JNI_OnLoad there), then runs the library's SDL_main with the activity's arguments on a Java thread
 * of its own, SDL's, and again each time the activity is made while the process lives.
 */
public final class PhoneActivity {
    private PhoneActivity() {}

    /** Calls `function` of the loaded `library` as a main, on the calling thread (the stand-in's native side). */
    static native int runMain(String library, String function, String[] arguments);

    /**
     * Arguments: the stand-in's native library, the game's library, how many times the activity is
     * made, then the arguments of SDL_main. Answers one line per run of SDL_main with its status.
     */
    public static String run(String[] args) throws InterruptedException {
        System.load(args[0]);
        System.load(args[1]);
        int times = Integer.parseInt(args[2]);
        String[] arguments = Arrays.copyOfRange(args, 3, args.length);
        StringBuilder out = new StringBuilder();
        for (int i = 1; i <= times; ++i) {
            int[] status = {-1};
            Thread sdl = new Thread(() -> status[0] = runMain(args[1], "SDL_main", arguments), "SDLThread");
            sdl.start();
            sdl.join();
            out.append("SDL_main ").append(i).append(" returned ").append(status[0]).append('\n');
        }
        return out.toString();
    }
}
