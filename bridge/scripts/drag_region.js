const osName = __TEMPLATE_os_name__;
const dragAttribute = 'data-veyra-drag-region';
const clickableTags = new Set(['A', 'BUTTON', 'INPUT', 'SELECT', 'TEXTAREA', 'LABEL', 'SUMMARY']);
const interactiveRoles = new Set(['button', 'link', 'menuitem', 'tab', 'checkbox', 'radio', 'switch', 'option']);

// Elements the user clicks to use them never start a drag, unless they carry
// the drag attribute themselves.
function isClickable(element) {
  if (clickableTags.has(element.tagName)) {
    return true;
  }
  const editable = element.getAttribute('contenteditable');
  if (editable !== null && editable !== 'false') {
    return true;
  }
  const tabindex = element.getAttribute('tabindex');
  if (tabindex !== null && tabindex !== '-1') {
    return true;
  }
  const role = element.getAttribute('role');
  return role !== null && interactiveRoles.has(role);
}

// Walks from the target outwards; the first element that decides wins.
function isDragRegion(event) {
  const path = event.composedPath();
  for (let index = 0; index < path.length; index++) {
    const element = path[index];
    if (!(element instanceof HTMLElement)) {
      continue;
    }
    const value = element.getAttribute(dragAttribute);
    if (value === null) {
      if (isClickable(element)) {
        return false;
      }
      continue;
    }
    if (value === 'false') {
      return false;
    }
    if (value === 'deep') {
      return true;
    }
    if (value === '' || value === 'true') {
      return index === 0;
    }
  }
  return false;
}

let doubleClickX = 0;
let doubleClickY = 0;

document.addEventListener('mousedown', (event) => {
  if (event.button !== 0 || (event.detail !== 1 && event.detail !== 2) || !isDragRegion(event)) {
    return;
  }
  // There a double click maximizes on release, and only if the pointer has
  // not moved in between.
  if (osName === 'macos' && event.detail === 2) {
    doubleClickX = event.clientX;
    doubleClickY = event.clientY;
    return;
  }
  event.preventDefault();
  event.stopImmediatePropagation();
  const command = event.detail === 2 ? 'internal_toggle_maximize' : 'start_dragging';
  window.__VEYRA_INTERNALS__.invoke('plugin:window|' + command);
});

if (osName === 'macos') {
  document.addEventListener('mouseup', (event) => {
    if (
      event.button === 0 &&
      event.detail === 2 &&
      event.clientX === doubleClickX &&
      event.clientY === doubleClickY
    ) {
      window.__VEYRA_INTERNALS__.invoke('plugin:window|internal_toggle_maximize');
    }
  });
}
