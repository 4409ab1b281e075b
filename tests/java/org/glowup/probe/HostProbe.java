package org.glowup.probe;

/** Static methods with known answers, for the tests of the engine's host lookup. */
public final class HostProbe {
    private HostProbe() {}

    public static int answer() { return 42; }
    public static float half(float x) { return x / 2.0f; }
    public static long plusOne(long x) { return x + 1; }
    public static boolean isReady() { return true; }
    public static String greeting() { return "hello host"; }
    public static void fail() { throw new IllegalStateException("probe failure"); }
}
