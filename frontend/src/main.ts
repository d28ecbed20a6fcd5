import { mount } from 'svelte';
import './app.css';
import App from './App.svelte';
import { warmUpRenderer } from './canvas/warmUpRenderer';

const target = document.getElementById('app');
if (!target) throw new Error('missing #app element');

export default mount(App, { target });

// Once the start page has been drawn. Nothing waits for it, and a canvas that cannot start here changes
// nothing for the editor's.
requestAnimationFrame(() =>
  setTimeout(() => {
    warmUpRenderer().catch(() => {});
  }, 0),
);
