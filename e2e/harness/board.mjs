// A scripted board: connects to the program's device port, announces its metadata, reports readings and
// records every command that it receives.

import WebSocket from 'ws';

import { DEVICE_PORT } from './program.mjs';
import { waitFor } from './wait.mjs';

export class ScriptedBoard {
  constructor(socket) {
    this.socket = socket;
    this.commands = [];
    socket.on('message', (data) => this.commands.push(data.toString()));
  }

  static async connect({ port = DEVICE_PORT, metadata = {} } = {}) {
    const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
    await new Promise((resolve, reject) => {
      socket.once('open', resolve);
      socket.once('error', reject);
    });
    const board = new ScriptedBoard(socket);
    for (const [key, value] of Object.entries(metadata)) board.send(`META ${key}:${value}`);
    return board;
  }

  send(text) {
    this.socket.send(text);
  }

  // A pin reading, as a board reports it.
  report(pin, level) {
    this.send(`READING ${pin}:${level}`);
  }

  async waitForCommand(command, timeoutMs = 10000) {
    await waitFor(() => this.commands.includes(command), {
      timeoutMs,
      what: `the command "${command}" (received: ${this.commands.slice(-5).join(' | ')})`,
    });
  }

  close() {
    this.socket.close();
  }
}
