// The processes a test started, as Linux's /proc shows them. A driver's
// browser is found as the driver's child, so it can be ended with the driver
// even though our own process never spawned it.
import { readdirSync, readFileSync } from 'node:fs';

interface ProcessInfo {
  ppid: number;
  state: string;
  /** Start time in clock ticks since boot: with the pid, it names one process even once its pid is reused. */
  start: string;
}

function readStat(pid: number): ProcessInfo | null {
  try {
    const text = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The command name sits in parentheses and may itself hold spaces and parentheses.
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { state: fields[0], ppid: Number(fields[1]), start: fields[19] };
  } catch {
    return null; // gone meanwhile
  }
}

function processTable(): Map<number, ProcessInfo> {
  const table = new Map<number, ProcessInfo>();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const info = readStat(Number(name));
    if (info) table.set(Number(name), info);
  }
  return table;
}

/** One process: its pid, and its start time so that a reused pid is not taken for it. */
export interface ProcessRef {
  pid: number;
  start: string;
}

/** The process of that pid, while it runs. */
export function processRef(pid: number): ProcessRef | null {
  const info = readStat(pid);
  return info && info.state !== 'Z' && info.state !== 'X' ? { pid, start: info.start } : null;
}

type Tree = Map<number, string>;

const isRunning = (info: ProcessInfo | undefined, start: string) =>
  info !== undefined && info.start === start && info.state !== 'Z' && info.state !== 'X';

/** Adds to the tree the running children of its running members, and theirs. */
function addDescendants(tree: Tree, table: Map<number, ProcessInfo>): void {
  for (const [pid, start] of tree) {
    if (!isRunning(table.get(pid), start)) continue;
    for (const [child, info] of table) if (info.ppid === pid && !tree.has(child)) tree.set(child, info.start);
  }
}

function runningIn(tree: Tree, table: Map<number, ProcessInfo>): ProcessRef[] {
  return [...tree].filter(([pid, start]) => isRunning(table.get(pid), start)).map(([pid, start]) => ({ pid, start }));
}

/** The processes and all their descendants that run now. */
export function processTree(roots: ProcessRef[]): ProcessRef[] {
  const table = processTable();
  const tree: Tree = new Map(roots.map((r) => [r.pid, r.start]));
  addDescendants(tree, table);
  return runningIn(tree, table);
}

function send(pid: number, signal: NodeJS.Signals): void {
  try {
    process.kill(pid, signal);
  } catch {
    // ended meanwhile
  }
}

/** Sends SIGKILL to the processes and all their descendants at once, without waiting (for an exit hook). */
export function killProcessTree(roots: ProcessRef[]): void {
  for (const p of processTree(roots)) send(p.pid, 'SIGKILL');
}

const sleep = (ms: number) => new Promise((resolve) => setTimeout(resolve, ms));

/**
 * Ends the processes and all their descendants: SIGTERM, then SIGKILL to what
 * still runs after `graceMs`. A child started meanwhile is ended too. Fails
 * naming the pids that outlive SIGKILL by `graceMs`.
 */
export async function endProcessTree(roots: ProcessRef[], graceMs = 5_000): Promise<void> {
  const tree: Tree = new Map(roots.map((r) => [r.pid, r.start]));
  let left: ProcessRef[] = [];
  for (const signal of ['SIGTERM', 'SIGKILL'] as const) {
    const sent = new Set<number>();
    const deadline = Date.now() + graceMs;
    do {
      const table = processTable();
      addDescendants(tree, table);
      left = runningIn(tree, table);
      if (left.length === 0) return;
      for (const { pid } of left.filter((p) => !sent.has(p.pid))) {
        send(pid, signal);
        sent.add(pid);
      }
      await sleep(25);
    } while (Date.now() < deadline);
  }
  throw new Error(`processes ${left.map((p) => p.pid).join(', ')} still run ${graceMs} ms after SIGKILL`);
}

/** The running processes whose environment holds `name=value` (as started; a process may not change it later). */
export function processesWithEnv(name: string, value: string): number[] {
  const wanted = `${name}=${value}`;
  const found: number[] = [];
  for (const [pid, info] of processTable()) {
    if (info.state === 'Z' || info.state === 'X') continue;
    try {
      if (readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(wanted)) found.push(pid);
    } catch {
      // gone meanwhile, or not ours to read
    }
  }
  return found;
}
