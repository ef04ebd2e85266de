#pragma once
// CNBMessageFactory: builds the message object for a received buffer. Each
// program registers its own classes by type id, one maker for the request and
// one for the response; the socket layer takes the factory it is given.
//
//     CNBMessageFactory factory;
//     RegisterConnectionMessages(factory);
//     factory.RegisterResponse<CNBRequestMyResp>(300);
//     std::unique_ptr<CNBRequest> message = factory.CreateServerMessage(received);

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

class CNBRequest;
class CNBReqBuffer;

class CNBMessageFactory {
public:
    using Maker = std::function<std::unique_ptr<CNBRequest>()>;

    CNBMessageFactory();
    virtual ~CNBMessageFactory();

    // A later registration of the same type replaces the earlier one.
    void RegisterRequest(int16_t type, Maker maker);
    void RegisterResponse(int16_t type, Maker maker);
    // A plain function per class: a lambda each would make every class a
    // std::function of its own to compile.
    template <class T>
    void RegisterRequest(int16_t type) {
        RegisterRequest(type, &MakeOf<T>);
    }
    template <class T>
    void RegisterResponse(int16_t type) {
        RegisterResponse(type, &MakeOf<T>);
    }

    // A new object of the registered class; null when none is registered.
    virtual std::unique_ptr<CNBRequest> Create(int16_t type, bool response) const;

    // For a buffer whose header is loaded: the class for its type id (a
    // response class when the response bit is set), read from the buffer.
    // An unknown response type reads as a plain CNBRequestResponse (null
    // when plain responses are turned off); an unknown request type gives a
    // CNBRequestUndefined holding only the session id. The answer of the
    // member reading goes to readAnswer when given.
    std::unique_ptr<CNBRequest> CreateServerMessage(CNBReqBuffer& buffer,
                                                    int32_t* readAnswer = nullptr) const;

    // Whether an unknown response type reads as a plain response; on by default.
    void SetPlainResponseFallback(bool on) { m_bPlainResponses = on; }

private:
    template <class T>
    static std::unique_ptr<CNBRequest> MakeOf() {
        return std::unique_ptr<CNBRequest>(new T());
    }
    static int32_t Key(int16_t type, bool response);

    std::unordered_map<int32_t, Maker> m_makers;
    bool m_bPlainResponses = true;
};

// Connect and its response, disconnect, handshake, the about-text request and
// its response. No response class is registered for disconnect and handshake.
void RegisterConnectionMessages(CNBMessageFactory& factory);
