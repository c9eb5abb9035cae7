#pragma once

#include "bridge/transport/page_channel.h"

#include <memory>
#include <string>

namespace veyra {

class Application;
class WebView;

// The channel host of one web view: evaluations go to the main thread and
// run only while the web view still holds its label; queued bodies wait in
// the application's channel data queue.
std::shared_ptr<ChannelHost> make_channel_host(Application& application, WebView& webview);

// The application's queue of channel data waiting to be fetched.
std::shared_ptr<ChannelDataQueue> channel_data_queue(Application& application);

} // namespace veyra
