Object.defineProperty(window, 'ipc', {
  value: Object.freeze({
    postMessage: function(x) {
      window.webkit.messageHandlers['ipc'].postMessage(x)
    }
  })
})
