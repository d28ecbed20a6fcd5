// The last list of connected boards that the back end gave, for the board-pin dialog.
import { ListConnectedDevices, type ConnectedDevices } from '../backend/backendBindings';

class DeviceStore {
  #connections = $state<ConnectedDevices>({});
  #ids = $derived(Object.keys(this.#connections).sort((a, b) => Number(a) - Number(b)));

  /** Boards by connection id in decimal, each with the metadata it announced. */
  get connections(): ConnectedDevices {
    return this.#connections;
  }

  /** The connection ids of `connections`, in ascending numeric order. */
  get ids(): string[] {
    return this.#ids;
  }

  /** Asks the back end for the boards; the answer replaces `connections` when it arrives. */
  refresh(): Promise<void> {
    return ListConnectedDevices().then((answer) => {
      this.#connections = answer ?? {};
    });
  }
}

export const deviceStore = new DeviceStore();
