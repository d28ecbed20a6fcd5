// Port checks on the loopback interface.

import net from 'node:net';

import { waitFor } from './wait.mjs';

// True when something accepts connections on the port.
export function portIsOpen(port, host = '127.0.0.1') {
  return new Promise((resolve) => {
    const socket = net.connect({ port, host });
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

export async function waitForPortOpen(port, timeoutMs = 15000) {
  await waitFor(() => portIsOpen(port), { timeoutMs, what: `port ${port} to accept connections` });
}

export async function waitForPortClosed(port, timeoutMs = 15000) {
  await waitFor(async () => !(await portIsOpen(port)), { timeoutMs, what: `port ${port} to close` });
}

// A free port chosen by the kernel.
export function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
