"""One image check as a Python program makes it, for comparison with Varnok's gate:
grab the screen with PIL, read the template with OpenCV, one whole matchTemplate call
(TM_CCOEFF_NORMED) and its best score against 0.8. Run it in the same X session as
bench_gate_cost, with Debian's Python (python3-pil, python3-opencv).
Usage: /usr/bin/python3 bench/peer_gate.py ROUNDS LABEL
"""
import os
import sys
import tempfile
import time

import cv2
import numpy as np
from PIL import ImageGrab


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    label = sys.argv[2] if len(sys.argv) > 2 else "python"
    rng = np.random.default_rng(1)
    with tempfile.TemporaryDirectory() as folder:
        for w, h in ((24, 24), (64, 64), (200, 150)):
            path = os.path.join(folder, "t%d.png" % w)
            cv2.imwrite(path, rng.integers(0, 256, (h, w, 3), dtype=np.uint8))
            times = []
            for _ in range(rounds):
                start = time.perf_counter()
                screen = cv2.cvtColor(np.asarray(ImageGrab.grab()), cv2.COLOR_RGB2BGR)
                template = cv2.imread(path)
                scores = cv2.matchTemplate(screen, template, cv2.TM_CCOEFF_NORMED)
                found = cv2.minMaxLoc(scores)[1] >= 0.8
                times.append((time.perf_counter() - start) * 1000)
            times.sort()
            print("%-44s median %8.2f ms   p90 %8.2f ms%s" % (
                "%s, full check, absent %dx%d" % (label, w, h), times[len(times) // 2],
                times[len(times) * 9 // 10], "  (found)" if found else ""))


if __name__ == "__main__":
    main()
