// Pixels of a screenshot (a PNG at the screen's 24-bit depth, so colours are exact).
import { PNG } from "pngjs";

export function decode(buffer) {
    return PNG.sync.read(buffer);
}

export function pixel(png, x, y) {
    const i = (png.width * Math.round(y) + Math.round(x)) * 4;
    return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

// Whether two colours differ by at most `tolerance` in each channel.
export function near(actual, expected, tolerance = 2) {
    return actual.every((channel, i) => Math.abs(channel - expected[i]) <= tolerance);
}
