package org.glowup.probe;

import java.io.File;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Starts NativeProbe from a class loader of its own, as an app's classes are loaded on a phone:
 * neither NativeProbe nor HostProbe is on the system class path. Arguments: the folder of those
 * classes and the native library to load. Prints what NativeProbe.run answers, then lets the VM
 * end as a phone's app process would.
 */
public final class LoaderMain {
    private LoaderMain() {}

    public static void main(String[] args) throws Exception {
        URL folder = new File(args[0]).toURI().toURL();
        try (URLClassLoader app = new URLClassLoader(new URL[] {folder}, LoaderMain.class.getClassLoader())) {
            Class<?> probe = Class.forName("org.glowup.probe.NativeProbe", true, app);
            System.out.println(probe.getMethod("run", String.class).invoke(null, args[1]));
        }
        System.out.println("main ends");
    }
}
