// Loads Recast/Detour's web build (the characters' walks in the 3D match) beside the game's
// module; the game's main waits for it (web/pre.js). A failure leaves the game without
// walks, which it already handles: its characters are then placed on their squares.
import Recast from './recast-navigation.wasm.js';

Recast().then(
  (library) => window.ludoNavigationLoaded(library),
  (error) => {
    console.warn('the navigation library did not load: ' + error);
    window.ludoNavigationLoaded(null);
  });
