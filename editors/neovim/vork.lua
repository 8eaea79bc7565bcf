-- vork-lsp in Neovim (0.7 and later), without plugins. Copy this file to
-- ~/.config/nvim/lua/vork.lua and add `require('vork')` to init.lua (or `:luafile` it).
-- One server runs per program folder: the nearest folder above the file that holds vork.json,
-- otherwise the file's own folder.
local server = vim.env.VORK_LSP or 'vork-lsp'

vim.api.nvim_create_autocmd({ 'BufRead', 'BufNewFile' }, {
  pattern = { '*.asm', '*.a09', '*.s09', '*.a68', '*.s68', '*.a01', '*.a11', '*.s11', '*.hc11' },
  command = 'set filetype=vorkasm',
})

local clients = {}  -- root folder -> client id

local function root_of(file)
  local found = vim.fn.findfile('vork.json', vim.fn.fnamemodify(file, ':p:h') .. ';')
  if found ~= '' then return vim.fn.fnamemodify(found, ':p:h') end
  return vim.fn.fnamemodify(file, ':p:h')
end

vim.api.nvim_create_autocmd('FileType', {
  pattern = 'vorkasm',
  callback = function(args)
    local root = root_of(vim.api.nvim_buf_get_name(args.buf))
    local id = clients[root]
    if not id or vim.lsp.client_is_stopped(id) then
      id = vim.lsp.start_client({ name = 'vork-lsp', cmd = { server }, root_dir = root })
      clients[root] = id
    end
    if id then vim.lsp.buf_attach_client(args.buf, id) end
    local opts = { buffer = args.buf }
    vim.keymap.set('n', 'K', vim.lsp.buf.hover, opts)
    vim.keymap.set('n', 'gd', vim.lsp.buf.definition, opts)
    vim.keymap.set('n', 'gr', vim.lsp.buf.references, opts)
    vim.keymap.set('n', '<leader>rn', vim.lsp.buf.rename, opts)
    vim.bo[args.buf].omnifunc = 'v:lua.vim.lsp.omnifunc'
  end,
})
