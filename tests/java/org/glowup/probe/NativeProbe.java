package org.glowup.probe;

/**
 * Loads the engine's host lookup as a phone app loads the game (System.load from a class of the
 * app's own class loader) and asks it for HostProbe.answer() from a native thread of the engine,
 * from a Java thread and from the calling thread.
 */
public final class NativeProbe {
    private NativeProbe() {}

    /** HostProbe.answer() looked up and called on the calling thread; -1 when not found. */
    static native int answerHere();

    /** The same, on a std::thread that the library starts and joins. */
    static native int answerFromNativeThread();

    public static String run(String library) throws InterruptedException {
        System.load(library);
        StringBuilder out = new StringBuilder();
        out.append("native thread: ").append(answerFromNativeThread()).append('\n');
        int[] fromThread = {0};
        Thread java = new Thread(() -> fromThread[0] = answerHere());
        java.start();
        java.join();
        out.append("java thread: ").append(fromThread[0]).append('\n');
        out.append("loading thread: ").append(answerHere()).append('\n');
        out.append("native thread again: ").append(answerFromNativeThread());
        return out.toString();
    }
}
