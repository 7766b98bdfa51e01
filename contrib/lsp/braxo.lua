-- braxo as the language server of SALT scripts in Neovim 0.7 and later, without nvim-lspconfig:
-- every buffer of file type tsalt (Neovim gives it to *.slt files) is formatted on save, and a
-- script braxo refuses shows braxo's message on its line as you type.
-- Put this file in ~/.config/nvim/plugin/, or :luafile it. vim.g.braxo_command names the program
-- (default "braxo", found on PATH).
local group = vim.api.nvim_create_augroup("braxo_lsp", {clear = true})
local client_id

local function config()
  return {name = "braxo", cmd = {vim.g.braxo_command or "braxo", "--lsp"}, root_dir = vim.fn.getcwd()}
end

vim.api.nvim_create_autocmd("FileType", {
  group = group,
  pattern = "tsalt",
  callback = function(args)
    if vim.lsp.start then  -- 0.8 and later
      vim.lsp.start(config(), {bufnr = args.buf})
      return
    end
    if not client_id or vim.lsp.client_is_stopped(client_id) then client_id = vim.lsp.start_client(config()) end
    vim.lsp.buf_attach_client(args.buf, client_id)
  end,
})

vim.api.nvim_create_autocmd("BufWritePre", {
  group = group,
  callback = function(args)
    if vim.bo[args.buf].filetype ~= "tsalt" then return end
    if vim.lsp.buf.format then  -- 0.8 and later
      vim.lsp.buf.format({bufnr = args.buf, name = "braxo", timeout_ms = 2000})
    else
      vim.lsp.buf.formatting_sync(nil, 2000)
    end
  end,
})
