// Reading the PNG files the tests compare: 8-bit RGB or RGBA, not interlaced (what the game and the
// desktop runner write), into RGBA pixels.
import zlib from "node:zlib";

export function readPng(buffer) {
  const signature = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (!buffer || buffer.length < 33 || !buffer.subarray(0, 8).equals(signature)) throw new Error("not a PNG file");
  let at = 8, header = null;
  const data = [];
  while (at + 8 <= buffer.length) {
    const length = buffer.readUInt32BE(at);
    const type = buffer.toString("latin1", at + 4, at + 8);
    const body = buffer.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === "IDAT") {
      data.push(body);
    } else if (type === "IEND") {
      break;
    }
    at += 12 + length;
  }
  if (!header) throw new Error("no IHDR chunk");
  const { width, height, depth, colour, interlace } = header;
  if (depth !== 8 || (colour !== 6 && colour !== 2) || interlace !== 0) throw new Error(`unsupported PNG (depth ${depth}, colour ${colour})`);
  const channels = colour === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  if (raw.length < height * (stride + 1)) throw new Error("PNG data cut short");
  const pixels = Buffer.alloc(width * height * 4);
  let previous = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? line[i - channels] : 0, b = previous[i], c = i >= channels ? previous[i - channels] : 0;
      let add = 0;
      if (filter === 1) add = a;
      else if (filter === 2) add = b;
      else if (filter === 3) add = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        add = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      } else if (filter !== 0) throw new Error(`bad filter ${filter} in row ${y}`);
      line[i] = (line[i] + add) & 0xff;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 4; k++) pixels[(y * width + x) * 4 + k] = k < channels ? line[x * channels + k] : 255;
    }
    previous = line;
  }
  return { width, height, colour, pixels };
}

// How far two pictures of the same size are apart: the mean difference of a colour channel (0 to
// 255), and the share of pixels of `a` that no pixel of `b` at most one pixel away comes within
// `far` of in every channel (renderers may round an edge one pixel differently; they may not leave
// out or move a picture).
// `region` ({ x0, y0, x1, y1 }, pixel rows from the top) limits the comparison to a part of the picture.
export function difference(a, b, far = 48, region = null) {
  if (a.width !== b.width || a.height !== b.height) throw new Error(`sizes differ: ${a.width}x${a.height} and ${b.width}x${b.height}`);
  const { width, height } = a;
  const r = region || { x0: 0, y0: 0, x1: width, y1: height };
  const worst = (i, j) => Math.max(Math.abs(a.pixels[i] - b.pixels[j]), Math.abs(a.pixels[i + 1] - b.pixels[j + 1]),
    Math.abs(a.pixels[i + 2] - b.pixels[j + 2]));
  let sum = 0, distant = 0;
  for (let y = r.y0; y < r.y1; y++) {
    for (let x = r.x0; x < r.x1; x++) {
      const i = (y * width + x) * 4;
      for (let k = 0; k < 3; k++) sum += Math.abs(a.pixels[i + k] - b.pixels[i + k]);
      if (worst(i, i) <= far) continue;
      let near = false;
      for (let dy = -1; dy <= 1 && !near; dy++) {
        for (let dx = -1; dx <= 1 && !near; dx++) {
          const nx = x + dx, ny = y + dy;
          if (nx >= 0 && ny >= 0 && nx < width && ny < height) near = worst(i, (ny * width + nx) * 4) <= far;
        }
      }
      if (!near) distant++;
    }
  }
  const n = (r.x1 - r.x0) * (r.y1 - r.y0);
  return { mean: sum / (n * 3), distantShare: distant / n };
}
