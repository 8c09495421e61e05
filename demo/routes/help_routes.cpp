/*
 * Serves the help desk's four routes from one HelpDesk that the handlers share. Questions and
 * tickets pass the rate limit first, then have their body checked, and only then reach the book or
 * the ticket list. The topics and the web page are read from the book without passing the limit.
 */
#include "help_routes.h"

#include "core/demo_call.h"
#include "core/demo_reply.h"
#include "core/demo_server.h"
#include "help/help_book.h"
#include "help/rate_limit.h"

#include <QJsonArray>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Ticket {
    int id = 0;
    QString name;
    QString contact;
    QString message;
};

// What the help desk keeps for the run: tickets are lost when the demo stops.
struct HelpDesk {
    // In the initializer the argument `limit` is the parameter, which hides the member of the same
    // name.
    explicit HelpDesk(int limit) : limit(limit, 60) {}
    HelpBook book;
    RateLimit limit;
    QList<Ticket> tickets;
    int nextTicket = 1001;
};

// The address without the port, so several connections from one address count as one client.
QString clientOf(const DemoCall &call) {
    return call.request().remoteAddress().toString();
}

QHttpServerResponse tooMany() {
    return DemoReply::error(DemoReply::Status::TooManyRequests,
                            u"Too many requests — please try again later."_s);
}

QHttpServerResponse ask(HelpDesk &desk, const DemoCall &call) {
    // Asked before the body is read, so a blank question goes through the limit too.
    if (!desk.limit.allow(clientOf(call)))
        return tooMany();
    const QString question = call.body().value(u"question").toString().trimmed();
    if (question.isEmpty())
        return DemoReply::error(DemoReply::Status::BadRequest, u"Please write a question."_s);
    // English is used when lang is missing or not a string; an empty string is passed on as it is.
    const QString lang = call.body().value(u"lang").toString(u"en"_s);
    return DemoReply::json(desk.book.answer(question, lang));
}

QHttpServerResponse ticket(HelpDesk &desk, const DemoCall &call) {
    if (!desk.limit.allow(clientOf(call)))
        return tooMany();
    // The id stays 0 until the checks pass, so a refused ticket uses up no number: after 1001 and
    // one refusal, the next ticket kept is 1002. The name may be empty.
    Ticket ticket{0, call.body().value(u"name").toString().trimmed(),
                  call.body().value(u"contact").toString().trimmed(),
                  call.body().value(u"message").toString().trimmed()};
    if (ticket.contact.isEmpty() || ticket.message.isEmpty())
        return DemoReply::error(DemoReply::Status::BadRequest,
                                u"Please write your message and a phone number or email."_s);
    ticket.id = desk.nextTicket++;
    desk.tickets.append(ticket);
    return DemoReply::json(QJsonObject{{u"ok"_s, true}, {u"ticket_id"_s, ticket.id}});
}

QString escaped(const QJsonValue &value) {
    return value.toString().toHtmlEscaped();
}

QHttpServerResponse page(const HelpDesk &desk) {
    QString items;
    for (const QJsonValue &value : desk.book.topics()) {
        const QJsonObject topic = value.toObject();
        QString steps;
        for (const QJsonValue &step : topic.value(u"steps").toArray())
            steps += u"<li>%1</li>"_s.arg(escaped(step));
        // One arg() call fills all the markers in a single pass, so a %1 inside a topic's text is
        // not taken for a marker. The steps are already escaped one by one; escaping them again
        // would show their tags as text.
        items += u"<section id=\"%1\"><h2>%2 %3</h2><p>%4</p><ol>%5</ol></section>\n"_s.arg(
            escaped(topic.value(u"id")), escaped(topic.value(u"icon")), escaped(topic.value(u"title")),
            escaped(topic.value(u"purpose")), steps);
    }
    return DemoReply::html(
        u"<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
        "<title>Help Center</title></head><body><h1>Help Center</h1>\n%1</body></html>\n"_s.arg(items));
}

} // namespace

void addHelpRoutes(DemoServer &server, int limitPerMinute) {
    // Each handler holds a copy of the pointer, so the desk outlives this call and its tickets and
    // limit are common to all the routes.
    auto desk = std::make_shared<HelpDesk>(limitPerMinute);
    server.route(
        DemoServer::Method::Get, u"/api/v1/help/app/{name}"_s,
        [desk](const DemoCall &call) {
            if (call.arg(0) != u"learning")
                return DemoReply::notFound();
            return DemoReply::json(QJsonObject{{u"topics"_s, desk->book.topics()}});
        },
        DemoServer::Access::Public);
    server.route(
        DemoServer::Method::Post, u"/api/v1/help/ask"_s,
        [desk](const DemoCall &call) { return ask(*desk, call); }, DemoServer::Access::Public);
    server.route(
        DemoServer::Method::Post, u"/api/v1/help/ticket"_s,
        [desk](const DemoCall &call) { return ticket(*desk, call); }, DemoServer::Access::Public);
    server.route(
        DemoServer::Method::Get, u"/help/"_s, [desk](const DemoCall &) { return page(*desk); },
        DemoServer::Access::Public);
}
