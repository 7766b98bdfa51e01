-- braxo as the language server of SALT scripts in Neovim 0.7 and later, without nvim-lspconfig.
-- The package and `cmake --install` put it in a site folder Neovim loads by itself
-- (share/nvim/site/plugin); otherwise put it in ~/.config/nvim/plugin/.
-- Every SALT buffer (file type tsalt, which this gives *.slt files of any case: LOGON.SLT too)
-- gets braxo --lsp: a script braxo refuses shows braxo's message on its line as you type, and gq
-- or vim.lsp.buf.format() (0.7: vim.lsp.buf.formatting()) formats it. To format on save, one line
-- in init.lua:
--   vim.g.braxo_format_on_save = true
-- vim.g.braxo_command names the program (default "braxo", found on PATH).
if vim.g.loaded_braxo_lsp then return end
vim.g.loaded_braxo_lsp = true

local group = vim.api.nvim_create_augroup("braxo_lsp", {clear = true})
local clients = {}  -- root folder -> client id, for Neovim 0.7
local warned = false

-- Neovim's own detection knows *.slt only; DOS names come in capitals or mixed case.
vim.api.nvim_create_autocmd({"BufNewFile", "BufRead"}, {
  group = group,
  pattern = "*.[sS][lL][tT]",
  command = "setfiletype tsalt",
})

-- The program, or nil with one message for the whole session when it cannot be run.
local function program()
  local command = vim.g.braxo_command or "braxo"
  if vim.fn.executable(command) == 1 then return command end
  if not warned then
    warned = true
    vim.notify("braxo: " .. command .. " cannot be run (not on PATH?): SALT buffers get no diagnostics "
               .. "or formatting from it; vim.g.braxo_command names the program", vim.log.levels.WARN)
  end
  return nil
end

-- The folder of the nearest braxo.toml above the file, else the file's own folder.
local function root_of(buf)
  local name = vim.api.nvim_buf_get_name(buf)
  local folder = name ~= "" and vim.fn.fnamemodify(name, ":p:h") or vim.fn.getcwd()
  local found = vim.fn.findfile("braxo.toml", folder .. ";")
  if found == "" then found = vim.fn.findfile(".braxo.toml", folder .. ";") end
  return found ~= "" and vim.fn.fnamemodify(found, ":p:h") or folder
end

local function on_attach(_, buf)
  if vim.lsp.formatexpr then vim.bo[buf].formatexpr = "v:lua.vim.lsp.formatexpr()" end
end

vim.api.nvim_create_autocmd("FileType", {
  group = group,
  pattern = "tsalt",
  callback = function(args)
    local command = program()
    if not command then return end
    local root = root_of(args.buf)
    local config = {name = "braxo", cmd = {command, "--lsp"}, root_dir = root, on_attach = on_attach}
    if vim.lsp.start then  -- 0.8 and later: one client per root, joined by later buffers
      vim.lsp.start(config, {bufnr = args.buf})
      return
    end
    local id = clients[root]
    if not id or vim.lsp.client_is_stopped(id) then
      id = vim.lsp.start_client(config)
      clients[root] = id
    end
    if id then vim.lsp.buf_attach_client(args.buf, id) end
  end,
})

local function attached(buf)
  for _, c in pairs(vim.lsp.buf_get_clients(buf)) do
    if c.name == "braxo" then return true end
  end
  return false
end

vim.api.nvim_create_autocmd("BufWritePre", {
  group = group,
  callback = function(args)
    local on = vim.g.braxo_format_on_save
    if not on or on == 0 or vim.bo[args.buf].filetype ~= "tsalt" or not attached(args.buf) then
      return
    end
    if vim.lsp.buf.format then  -- 0.8 and later
      vim.lsp.buf.format({bufnr = args.buf, name = "braxo", timeout_ms = 2000})
    else
      vim.lsp.buf.formatting_sync(nil, 2000)
    end
  end,
})
