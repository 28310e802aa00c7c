#!/usr/bin/env python3
"""Makes the asset tree the web build packs from a native build's runtime tree:
    python3 web/stage_assets.py RUNTIME_DIR STAGE_DIR [--exclude GLOB ...] [--icons SITE_DIR]

Every picture becomes lossless WebP under its own name (the browser decodes it; the engine reads
only its size, and its alpha and the colours under it stay exact), which is about a third smaller
than the generator's PNG; every other file is copied as it is. Only files whose source changed
are redone, and files gone from the source go from the stage too. Without cwebp (Debian's webp)
the pictures stay PNG, which the game decodes as well. --icons writes the web app's icons
(icon-192.png, icon-512.png) into SITE_DIR, cut from a piece of the candy sheet."""
import argparse
import concurrent.futures
import fnmatch
import os
import shutil
import subprocess
import sys
import tempfile

# A piece of the candy sheet (x, y, width, height in its pixels): the app's icon.
ICON_SOURCE = ("share/candy/share/candy.png", (188, 2, 70, 70))
ICON_SIZES = (192, 512)


def newer(src, dst):
    return not os.path.exists(dst) or os.stat(src).st_mtime_ns > os.stat(dst).st_mtime_ns


def to_webp(src, dst, cwebp):
    tmp = dst + ".part"
    # -exact keeps the colours under transparent pixels, which linear filtering blends in.
    subprocess.run([cwebp, "-quiet", "-lossless", "-z", "6", "-exact", "-metadata", "none", src, "-o", tmp],
                   check=True)
    os.replace(tmp, dst)


def copy(src, dst):
    tmp = dst + ".part"
    shutil.copyfile(src, tmp)
    os.replace(tmp, dst)


def stage(runtime, out, excludes, cwebp):
    wanted = set()
    jobs = []
    for folder, _, files in os.walk(runtime):
        for name in files:
            src = os.path.join(folder, name)
            rel = os.path.relpath(src, runtime)
            if any(fnmatch.fnmatch(name, g) or fnmatch.fnmatch(rel, g) for g in excludes):
                continue
            dst = os.path.join(out, rel)
            wanted.add(os.path.normpath(dst))
            if newer(src, dst):
                os.makedirs(os.path.dirname(dst), exist_ok=True)
                jobs.append((src, dst, bool(cwebp) and name.lower().endswith(".png")))
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        futures = [pool.submit(to_webp, s, d, cwebp) if webp else pool.submit(copy, s, d) for s, d, webp in jobs]
        for f in futures:
            f.result()
    for folder, _, files in os.walk(out, topdown=False):
        for name in files:
            path = os.path.normpath(os.path.join(folder, name))
            if path not in wanted:
                os.remove(path)
        if folder != out and not os.listdir(folder):
            os.rmdir(folder)
    return len(jobs)


def icons(runtime, site, cwebp, dwebp):
    src = os.path.join(runtime, ICON_SOURCE[0])
    x, y, w, h = ICON_SOURCE[1]
    with tempfile.TemporaryDirectory() as tmp:
        for size in ICON_SIZES:
            dst = os.path.join(site, f"icon-{size}.png")
            if not newer(src, dst):
                continue
            webp = os.path.join(tmp, f"{size}.webp")
            subprocess.run([cwebp, "-quiet", "-lossless", "-crop", str(x), str(y), str(w), str(h),
                            "-resize", str(size), str(size), src, "-o", webp], check=True)
            subprocess.run([dwebp, "-quiet", webp, "-o", dst + ".part"], check=True)
            os.replace(dst + ".part", dst)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("runtime")
    parser.add_argument("stage")
    parser.add_argument("--exclude", action="append", default=[])
    parser.add_argument("--icons", default="")
    args = parser.parse_args()
    cwebp, dwebp = shutil.which("cwebp"), shutil.which("dwebp")
    if not cwebp:
        print("stage_assets: no cwebp (scripts/setup.sh installs webp); pictures stay PNG", file=sys.stderr)
    os.makedirs(args.stage, exist_ok=True)
    done = stage(args.runtime, args.stage, args.exclude, cwebp)
    if args.icons and cwebp and dwebp:
        icons(args.runtime, args.icons, cwebp, dwebp)
    print(f"stage_assets: {done} files redone in {args.stage}")


if __name__ == "__main__":
    main()
