#pragma once

#include "bridge/transport/page_channel.h"

#include <memory>
#include <string>

namespace veyra {

class Application;
class WebView;

// The channel host of one document of a web view: evaluations go to the main
// thread and run only while the web view still shows that document; queued
// bodies wait in the application's channel data queue under that document.
std::shared_ptr<ChannelHost> make_channel_host(Application& application, WebView& webview,
                                               DocumentId document);

// Makes the application's queue of channel data, kept among its shared
// values, whose bodies are dropped when their document ends.
std::shared_ptr<ChannelDataQueue> install_channel_data_queue(Application& application);

// The application's queue of channel data waiting to be fetched (nothing
// before `install_channel_data_queue`).
std::shared_ptr<ChannelDataQueue> channel_data_queue(Application& application);

} // namespace veyra
