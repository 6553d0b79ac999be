/*
 * Builds the HTML of the score server's pages as strings, from data the caller has already
 * gathered. IndexPage and BoardPage each assemble a body of table rows and give it to Page, which
 * adds the head, the styles and the closing tags. No state is kept between calls.
 */
#include "server/board_page.h"

namespace server {
namespace {

// Works in one pass over the source, so the ampersand of an entity just written is not escaped
// again: A & B becomes A &amp; B.
std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// title must come as plain text, since it is escaped here; body goes in unchanged and must already
// be finished markup.
std::string Page(const std::string& title, const std::string& body) {
  return "<!doctype html>\n<html lang=\"es\"><head><meta charset=\"utf-8\">"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
         "<title>" +
         Escaped(title) +
         "</title><style>"
         "body{background:#000018;color:#e8e8ff;font:16px monospace;margin:2em auto;"
         "max-width:44em;padding:0 1em}"
         "h1{color:#ffd040;letter-spacing:.1em}a{color:#80c0ff}"
         "table{border-collapse:collapse;width:100%}td,th{padding:.3em .6em;text-align:left}"
         "tr:nth-child(even){background:#101038}td.n{text-align:right}"
         "small{color:#9090b0}"
         "</style></head><body>\n" +
         body + "</body></html>\n";
}

}  // namespace

std::string IndexPage(const std::vector<BoardSummary>& boards) {
  std::string body = "<h1>TROMPELINO: RECORDS</h1>\n";
  // An empty list still gets the table with its header row.
  if (boards.empty()) body += "<p>NINGUN RECORD TODAVIA.</p>\n";
  body += "<table><tr><th>JUEGO</th><th>PARTIDAS</th><th>MEJOR</th></tr>\n";
  for (const BoardSummary& b : boards) {
    // A board without a label is shown by the first 12 characters of its levelset, while the link
    // carries all of it.
    body += "<tr><td><a href=\"/boards/" + b.levelset + ".html\">" +
            Escaped(b.label.empty() ? b.levelset.substr(0, 12) : b.label) +
            "</a></td><td class=\"n\">" + std::to_string(b.games) + "</td><td class=\"n\">" +
            std::to_string(b.best) + "</td></tr>\n";
  }
  body +=
      "</table>\n<p><small>Every score was replayed by this server from its session.</small></p>\n";
  return Page("Trompelino: records", body);
}

std::string BoardPage(const std::string& levelset, const std::string& label,
                      const std::vector<BoardEntry>& entries) {
  std::string body = "<h1>" + Escaped(label.empty() ? "TROMPELINO" : label) + "</h1>\n";
  body += "<p><small>" + Escaped(levelset) + "</small></p>\n";
  body += "<table><tr><th></th><th>NOMBRE</th><th>PUNTOS</th><th>FASES</th><th>SESION</th></tr>\n";
  // Ranks follow the order of entries, so the caller has to sort them; equal scores get successive
  // ranks.
  int rank = 0;
  for (const BoardEntry& e : entries) {
    const std::string id = std::to_string(e.session);
    body += "<tr><td class=\"n\">" + std::to_string(++rank) + "</td><td>" + Escaped(e.score.name) +
            "</td><td class=\"n\">" + std::to_string(e.score.score) + "</td><td>" +
            Escaped(e.score.levels) + "</td><td><a href=\"/sessions/" + id + "\">" + id +
            "</a></td></tr>\n";
  }
  body += "</table>\n<p><a href=\"/\">&larr;</a></p>\n";
  // The label is passed unescaped because Page escapes the title; doing it here too would turn &
  // into &amp;amp;.
  return Page("Trompelino: " + (label.empty() ? levelset : label), body);
}

}  // namespace server
