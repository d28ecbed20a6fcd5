/** A record as a plain object, or as the JSON text of one. */
export type RecordSource = object | string;

/** The plain object behind a record source: a JSON text is parsed first. */
export function plainRecord(source: RecordSource): Record<string, unknown> {
  const value: unknown = typeof source === 'string' ? JSON.parse(source) : source;
  return (value ?? {}) as Record<string, unknown>;
}

/** A nested record turned into an instance of its class; an absent or null value is taken over unchanged. */
export function convertRecord<T>(value: unknown, make: (source: object) => T): T {
  if (value === undefined || value === null || typeof value !== 'object') return value as T;
  return make(value);
}

/** A list of nested records turned element by element; an absent or null list is taken over unchanged. */
export function convertList<T>(value: unknown, make: (source: object) => T): T[] {
  if (!Array.isArray(value)) return value as T[];
  return value.map((item: unknown) => convertRecord(item, make));
}
