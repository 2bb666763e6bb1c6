#pragma once

// A subscriber of the tests' own on libmosquitto: it keeps its session on the broker (so what
// comes while it is away waits for it), subscribes with QoS 1 again on every connection, and
// keeps every message it gets.
#include <QByteArray>

#include <mosquitto.h>

#include <atomic>
#include <mutex>
#include <vector>

class MqttSubscriber {
public:
    struct Message {
        QByteArray topic;
        QByteArray payload;
        bool retained;
    };

    MqttSubscriber(int port, const char* topic, const char* clientId = "tq612-test-subscriber") : m_topic(topic)
    {
        mosquitto_lib_init();
        m_client = mosquitto_new(clientId, false, this);
        mosquitto_connect_callback_set(m_client, [](mosquitto* client, void* self, int code) {
            if (code == 0)
                mosquitto_subscribe(client, nullptr, static_cast<MqttSubscriber*>(self)->m_topic, 1);
        });
        mosquitto_subscribe_callback_set(m_client, [](mosquitto*, void* self, int, int, const int*) {
            static_cast<MqttSubscriber*>(self)->m_subscribed = true;
        });
        mosquitto_message_callback_set(m_client, [](mosquitto*, void* self, const mosquitto_message* message) {
            auto* subscriber = static_cast<MqttSubscriber*>(self);
            std::lock_guard lock(subscriber->m_mutex);
            subscriber->m_messages.push_back({QByteArray(message->topic),
                                              QByteArray(static_cast<const char*>(message->payload), message->payloadlen),
                                              message->retain});
        });
        mosquitto_reconnect_delay_set(m_client, 1, 1, false);
        mosquitto_connect_async(m_client, "127.0.0.1", port, 30);
        mosquitto_loop_start(m_client);
    }
    ~MqttSubscriber()
    {
        mosquitto_disconnect(m_client);
        mosquitto_loop_stop(m_client, true);
        mosquitto_destroy(m_client);
    }

    // Once the broker has confirmed the subscription: from then on nothing published is missed.
    bool subscribed() const { return m_subscribed; }

    std::vector<Message> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }
    // The payloads that came on topics ending with `suffix`.
    std::vector<QByteArray> payloadsOn(const QByteArray& suffix) const
    {
        std::vector<QByteArray> found;
        for (const Message& message : messages())
            if (message.topic.endsWith(suffix))
                found.push_back(message.payload);
        return found;
    }

private:
    const char* m_topic;
    std::atomic<bool> m_subscribed{false};
    mosquitto* m_client = nullptr;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
};
