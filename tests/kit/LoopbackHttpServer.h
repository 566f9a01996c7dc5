#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// A small HTTP server on 127.0.0.1 (port chosen by the system) that answers one connection at a
// time with whatever its handler writes, for tests of the update check.
class LoopbackHttpServer : private juce::Thread
{
public:
    // Gets the connected client and the request head; writes the answer. Returning closes the client.
    using Handler = std::function<void(LoopbackHttpServer& server, juce::StreamingSocket& client,
                                       const juce::String& requestHead)>;

    explicit LoopbackHttpServer(Handler handlerToUse);
    ~LoopbackHttpServer() override;

    int getPort() const { return port; }
    juce::String address(const juce::String& path = "/zub/latest.json") const;

    // Request heads received so far.
    juce::StringArray getRequests() const;

    // For handlers that hold their answer: true once released; false when the client hung up first.
    bool holdUntilReleased(juce::StreamingSocket& client, int timeoutMs);

    juce::WaitableEvent released;
    juce::WaitableEvent clientHungUp;

    static juce::String response(int status, const juce::String& body, const juce::String& extraHeaders = {},
                                 bool withLength = true);
    static void send(juce::StreamingSocket& client, const juce::String& text);

private:
    void run() override;

    Handler handler;
    juce::StreamingSocket listener;
    int port = 0;
    juce::CriticalSection requestLock;
    juce::StringArray requests;
};
