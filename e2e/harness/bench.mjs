// Small helpers shared by the benchmarks in ../bench.

/**
 * The programs of a `label=path,label=path` list, as `{ label, path }`. Only the first `=` of an entry ends
 * its label, so a path may hold `=`.
 */
export function programList(text) {
  return text.split(',').map((entry) => {
    const cut = entry.indexOf('=');
    return { label: entry.slice(0, cut), path: entry.slice(cut + 1) };
  });
}

/** The middle value of a list (the upper one of an even list's two), or NaN for an empty list. */
export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.floor(sorted.length / 2)] : NaN;
}
