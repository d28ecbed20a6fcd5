import { beforeEach, expect, it, vi } from 'vitest';
import { backend } from '../testing/recordingBackend';
import { deviceStore } from './deviceStore.svelte';

vi.mock('../backend/backendBindings', async () => (await import('../testing/recordingBackend')).bindings);

beforeEach(() => backend.reset());

it('starts empty and takes the back end answer on refresh, ids in ascending numeric order', async () => {
  expect(deviceStore.ids).toEqual([]);
  const boards = { '10': { Name: 'B' }, '2': { Name: 'A', GPIO: '2,4,5' }, '0': {} };
  backend.answerWith('ListConnectedDevices', () => Promise.resolve(boards));
  await deviceStore.refresh();
  expect(backend.names()).toEqual(['ListConnectedDevices']);
  expect(deviceStore.connections).toEqual(boards);
  expect(deviceStore.ids).toEqual(['0', '2', '10']);
  backend.answerWith('ListConnectedDevices', () => Promise.resolve({ '3': {} }));
  await deviceStore.refresh();
  expect(deviceStore.ids).toEqual(['3']);
});
