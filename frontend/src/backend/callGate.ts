// The calls of one editor visit. The page's wrappers send every call through here.

// An editor visit ends with its canvas, and no call may come from the old canvas afterwards. Its pending work
// (an attachment waiting for the ids of its wire and part, say) names the elements that the visit created, so
// those ids are retired when the visit ends, and so is every id whose create call answers only after that. A
// call that names a retired element id is not sent, and its promise never settles: the work that awaited it
// stops where it stands. Element ids are never reused by the back end, so a later visit is not affected.
let visit = 0;
const visitIds = new Set<number>();
const retiredIds = new Set<number>();

/** Ends the current editor visit: the elements it created can no longer be named in a call. */
export function endCanvasVisit(): void {
  for (const id of visitIds) retiredIds.add(id);
  visitIds.clear();
  visit += 1;
}

/** Forgets every retired id (for tests whose stand-in back end starts its ids from 0 again). */
export function resetCallGate(): void {
  visitIds.clear();
  retiredIds.clear();
  visit = 0;
}

export function call<T>(index: number, args: unknown[], elementIdArgs = 0): Promise<T> {
  for (let position = 0; position < elementIdArgs; position++) {
    if (retiredIds.has(args[position] as number)) return new Promise<T>(() => {});
  }
  const bridge = window.ObfuscatedCall;
  if (!bridge) return Promise.reject(new Error('back end bridge is not available'));
  return bridge(index, args) as Promise<T>;
}

// The ids that create calls answered, by the promise that the call returned: an element whose id has come
// can make its next call at once instead of awaiting the settled promise again.
const answeredIds = new WeakMap<Promise<number>, number>();

/** A create call: its id belongs to the visit that asked for it. */
export function create(index: number, args: unknown[]): Promise<number> {
  const askedIn = visit;
  const created: Promise<number> = call<number>(index, args).then((id) => {
    if (askedIn === visit) visitIds.add(id);
    else retiredIds.add(id);
    answeredIds.set(created, id);
    return id;
  });
  return created;
}

/** The id that the create call behind this promise answered; undefined while it has not (or not through here). */
export function answeredId(created: Promise<number>): number | undefined {
  return answeredIds.get(created);
}
