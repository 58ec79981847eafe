"""An image-gated auto-clicker as a Python program makes it, for comparison with Varnok on
a live screen: grab the screen with PIL, one whole matchTemplate call (TM_CCOEFF_NORMED),
and when the best score reaches 0.8, a click at a fixed point with pynput, as fast as the
loop goes, for SECONDS. Debian's Python (python3-pil, python3-opencv, python3-pynput).
Usage: /usr/bin/python3 bench/peer_live.py SECONDS X Y TEMPLATE
"""
import sys
import time

import cv2
import numpy as np
from PIL import ImageGrab
from pynput.mouse import Button, Controller


def main():
    seconds, x, y, path = float(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    template = cv2.imread(path)
    mouse = Controller()
    end = time.monotonic() + seconds
    clicks = checks = 0
    while time.monotonic() < end:
        screen = cv2.cvtColor(np.asarray(ImageGrab.grab()), cv2.COLOR_RGB2BGR)
        checks += 1
        if cv2.minMaxLoc(cv2.matchTemplate(screen, template, cv2.TM_CCOEFF_NORMED))[1] >= 0.8:
            mouse.position = (x, y)
            mouse.click(Button.left)
            clicks += 1
    print("python: %d checks, %d clicks in %.0f s" % (checks, clicks, seconds))


if __name__ == "__main__":
    main()
