// Writes realistic SALT scripts of about the requested size to standard output: procedures
// with declarations, if/else chains, loops, switch statements, comments, strings and mixed
// blanks, all balanced, so that braxo formats them to the end with status 0.
//   gen_scripts BYTES [crlf]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kBodies[] = {
    "str name[40] = \"GUEST\", password[20];\n"
    "int tries=0, max_tries = 3;   // how often we try\n",
    "  if (!carrier()) {\n"
    "\t prints(\"No carrier, dialing...\");\n"
    "\t dial(\"555-1234\", 0, 0);\n"
    "  }\n",
    "\twhile (tries < max_tries)\n"
    "\t{\n"
    "\t\tif (waitfor(\"name?\", 30)) { cputs(name); cputs(\"^M\"); break; }\n"
    "\t\ttries = tries + 1;\n"
    "\t}\n",
    "  if (tries==max_tries)\n"
    "    return -1;\n"
    "  else\n"
    "    prints(\"Logged on\");   // all went well\n",
    "switch (check_mail())\n"
    "{\n"
    "case 0:\n"
    "prints(\"No new mail\");\n"
    "break;\n"
    "default:\n"
    "   do cputs(\"R^M\");\n"
    "   while (more_mail());\n"
    "}\n",
    "    for (i = 0; i < strlen(buf); i = i + 1) {\n"
    "        if (subchr(buf, i) == ',')\n"
    "            j = j + 1;\n"
    "        else if (subchr(buf, i)==';')\n"
    "            j = j + 2;\n"
    "    }\n",
    "   total = total + (j ? j : 1) * count_of_items +\n"
    "      extra_items;\n"
    "   long big_total_in_bytes_received = 0;\n",
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: gen_scripts BYTES [crlf]\n");
    return 2;
  }
  const long long want = std::atoll(argv[1]);
  const bool crlf = argc > 2 && std::strcmp(argv[2], "crlf") == 0;
  std::string out;
  long long written = 0;
  for (int proc = 0; written < want; ++proc) {
    std::string text("proc_");
    text.append(std::to_string(proc)).append("()\n{\n");
    for (int k = 0; k < 7; ++k) text += kBodies[(proc + k) % 7];
    text += "done:\n  return 0;\n}\n\n";
    out.clear();
    for (char c : text) {
      if (crlf && c == '\n') out += '\r';
      out += c;
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    written += static_cast<long long>(out.size());
  }
  return 0;
}
