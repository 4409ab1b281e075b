package org.glowup.probe;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;
import java.util.Arrays;

/**
 * Starts a probe from a class loader of its own, as an app's classes are loaded on a phone: the
 * probe's classes are not on the system class path. Arguments: the folder of those classes and the
 * native library to load, for NativeProbe; or the folder, then the probe class's name and the
 * arguments of its run(String[]). Prints what run answers, then lets the VM end as a phone's app
 * process would.
 */
public final class LoaderMain {
    private LoaderMain() {}

    public static void main(String[] args) throws Exception {
        URL folder = new File(args[0]).toURI().toURL();
        try (URLClassLoader app = new URLClassLoader(new URL[] {folder}, LoaderMain.class.getClassLoader())) {
            if (args.length == 2) {
                Class<?> probe = Class.forName("org.glowup.probe.NativeProbe", true, app);
                System.out.println(probe.getMethod("run", String.class).invoke(null, args[1]));
            } else {
                Class<?> probe = Class.forName(args[1], true, app);
                String[] rest = Arrays.copyOfRange(args, 2, args.length);
                System.out.println(probe.getMethod("run", String[].class).invoke(null, (Object) rest));
            }
        }
        System.out.println("main ends");
    }
}
