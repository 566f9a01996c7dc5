/*
 * Accepts connections on a background thread, reads each request head, records it and lets the
 * handler write the answer before the client is closed. Connections are served one after another,
 * so a handler that holds its answer keeps later clients waiting. The events released and
 * clientHungUp link such a handler with the test.
 */
#include "LoopbackHttpServer.h"

LoopbackHttpServer::LoopbackHttpServer(Handler handlerToUse)
    : juce::Thread("loopback http"), handler(std::move(handlerToUse))
{
    // Port 0 lets the system pick a free one. It is stored before the thread starts, and stays 0
    // if listening fails.
    if (listener.createListener(0, "127.0.0.1"))
        port = listener.getBoundPort();
    startThread();
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // released comes first so that a handler in holdUntilReleased can return. The thread is then
    // joined without a time limit, and the listener it uses is closed after that.
    released.signal();
    signalThreadShouldExit();
    stopThread(-1);
    listener.close();
}

juce::String LoopbackHttpServer::address(const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String(port) + path;
}

juce::StringArray LoopbackHttpServer::getRequests() const
{
    const juce::ScopedLock sl(requestLock);
    return requests;
}

bool LoopbackHttpServer::holdUntilReleased(juce::StreamingSocket& client, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (juce::Time::getMillisecondCounterHiRes() < end && !threadShouldExit())
    {
        if (released.wait(10))
            return true;

        if (client.waitUntilReady(true, 0) == 1)
        {
            char byte = 0;
            // A readable socket that yields no byte means that the client closed; a byte that does
            // arrive is thrown away.
            if (client.read(&byte, 1, false) <= 0)
            {
                clientHungUp.signal();
                return false;
            }
        }
    }
    return false;
}

juce::String LoopbackHttpServer::response(int status, const juce::String& body,
                                          const juce::String& extraHeaders, bool withLength)
{
    juce::String text;
    text << "HTTP/1.1 " << status << (status == 200 ? " OK" : " Status") << "\r\n"
         << "Content-Type: application/json\r\n"
         << "Connection: close\r\n";
    // Without a length, the client has to take the closed connection as the end of the body.
    if (withLength)
        text << "Content-Length: " << (int)body.getNumBytesAsUTF8() << "\r\n";
    // extraHeaders must bring its own CRLF after each header, since the blank line follows
    // directly.
    text << extraHeaders << "\r\n" << body;
    return text;
}

void LoopbackHttpServer::send(juce::StreamingSocket& client, const juce::String& text)
{
    client.write(text.toRawUTF8(), (int)text.getNumBytesAsUTF8());
}

void LoopbackHttpServer::run()
{
    while (!threadShouldExit())
    {
        if (listener.waitUntilReady(true, 20) != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
        if (client == nullptr)
            continue;

        juce::MemoryBlock head;
        const auto end = juce::Time::getMillisecondCounterHiRes() + 2000;
        while (juce::Time::getMillisecondCounterHiRes() < end && !head.toString().contains("\r\n\r\n"))
        {
            if (client->waitUntilReady(true, 20) != 1)
                continue;
            char buffer[512];
            const auto numRead = client->read(buffer, sizeof buffer, false);
            if (numRead <= 0)
                break;
            head.append(buffer, (size_t)numRead);
        }

        const auto requestHead = head.toString();
        {
            // Held just for the append, so getRequests does not block while a handler waits.
            const juce::ScopedLock sl(requestLock);
            requests.add(requestHead);
        }

        handler(*this, *client, requestHead);
        client->close();
    }
}
